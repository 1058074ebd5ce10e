// The data loaders on any file: the first byte of the input picks one of the game's data files,
// the rest replaces it in a copy of the data folder. Loading either succeeds or raises an error
// of one line whose message names that file as read from the copy's folder (or, for a stop
// renamed in world.json, names levels.json's route that still uses it); anything else (another
// exception, a crash, a message on several lines) is a fault.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "run/GameSceneSet.h"
#include "scenes/GameData.h"

using namespace corvel;
namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 6> kFiles = {"levels.json", "buses.json",       "world.json",
                                               "menu.json",   "accessories.json", "ads.json"};

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const char* bytes, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
}

// A private copy of the data folder, made once and removed at exit, with the original texts.
struct Workspace {
    fs::path dir;
    std::map<std::string, std::string> originals;
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "corvel-fuzz-data-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        for (const auto& entry : fs::directory_iterator(CORVEL_DATA_DIR)) {
            fs::copy_file(entry.path(), dir / entry.path().filename());
            originals[entry.path().filename().string()] = readAll(entry.path());
        }
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 64 * 1024) return -1;
    Workspace& w = workspace();
    const std::string name = kFiles[data[0] % kFiles.size()];
    writeAll(w.dir / name, reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        (void)loadGameContent(w.dir);
    } catch (const DataError& failure) {
        // It starts with the file, and says what is wrong in the game's words, not the JSON
        // library's (unless the input itself holds those, quoted back in the message).
        const std::string message = failure.what();
        const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
        auto startsWith = [&](const char* file) {
            return message.rfind((w.dir / file).string() + ": ", 0) == 0;
        };
        // world.json's stops are what levels.json's routes name: a stop gone from world.json is
        // the route's error.
        const bool renamedStop =
            name == "world.json" && startsWith("levels.json") &&
            message.find(": the route names an unknown stop ") != std::string::npos;
        if (!startsWith(name.c_str()) && !renamedStop) __builtin_trap();
        for (const char c : message)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
        if (message.find("json.exception") != std::string::npos &&
            input.find("json.exception") == std::string::npos)
            __builtin_trap();
    } catch (...) {
        __builtin_trap();  // every data error is a DataError naming its file
    }
    const std::string& original = w.originals[name];
    writeAll(w.dir / name, original.data(), original.size());
    return 0;
}
