#include "level/ControlKeys.h"

#include <algorithm>

const std::vector<ControlKey>& controlKeys() {
    static const std::vector<ControlKey> keys = {
        {"E", "engine on / off", {"mainStartBtn", "EngineOffbtn", "EngineOnBtn"}},
        {"H", "horn", {"HornButton"}},
        {"G", "drive gear", {"DriveButton"}},
        {"R", "reverse gear", {"ReverseButton"}},
        {"O", "open / close the doors", {"DoorCloseButton", "OpenDoor *", "DoorButton"}},
        {"T", "dashboard on / off", {"DashboardButton"}},
        {"Backspace", "reset the bus", {"ResetButton"}},
        {"Escape",
         "pause / back",
         {"SettingsBack", "ManualClose", "CloseFuel", "CloseToll", "ResumeButton", "PauseButton"}},
        {"M", "user manual", {"ManualButton"}},
        {"P", "pay at the pump or the toll", {"PayFuel", "PayToll"}},
    };
    return keys;
}

const ControlKey* keyForButton(const std::string& button) {
    for (const ControlKey& k : controlKeys())
        for (const std::string& entry : k.buttons)
            if (controlNameMatches(entry, button)) return &k;
    return nullptr;
}

bool controlNameMatches(std::string_view entry, std::string_view name) {
    if (!entry.empty() && entry.back() == '*')
        return name.starts_with(entry.substr(0, entry.size() - 1));
    return name == entry;
}
