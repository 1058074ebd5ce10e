/*
 * Lets a script act on a window and check what it shows. renderEveryFrame installs the hook that
 * takes in window events, steers the engine and paints; addWindowCommands registers the script's
 * words on the runner. The input commands turn their words into a point or a name, queue it at the
 * front end and then run one frame. The pixels condition works in two stages: its words are parsed
 * once into a closure, which captures a fresh picture each time it is evaluated. The hook, the
 * commands and the closures share one front end, which must outlive them.
 */
#include "window/WindowCommands.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include <stb_image.h>

#include "automation/PathResolver.h"
#include "automation/ScriptError.h"
#include "automation/ScriptRunner.h"
#include "platform/core/Engine.h"
#include "platform/ui/Widget.h"
#include "run/StopSignals.h"
#include "window/WindowFrontEnd.h"
#include "window/controls/OnScreenControls.h"

#include <algorithm>

namespace corvel::window {

namespace {

// Both forms share this text, so a wrong word anywhere in the condition is answered with the whole
// grammar.
constexpr const char* kPixelsUsage =
    "expect pixels PATH|X Y W H colour R G B [within D] or "
    "expect pixels PATH|X Y W H differ FILE above SHARE";

// A part of the picture: a widget's rect, or fractions of the screen.
struct Region {
    // Set when the script names a widget. The rect is then left unread and the path is looked up
    // at each evaluation, so a widget that moves is followed.
    std::optional<ScriptWord> path;
    Rect rect;
};

// The region's bounds in the picture's pixels, clipped to it.
void bounds(const WindowFrontEnd& frontEnd, const Rect& r, const Picture& p, int& x0, int& y0,
            int& x1, int& y1) {
    // Two opposite corners are converted instead of a corner and a size, so whatever scaling and
    // offset screenPoint applies holds for both ends.
    float ax = 0, ay = 0, bx = 0, by = 0;
    frontEnd.screenPoint(r.x, r.y, ax, ay);
    frontEnd.screenPoint(r.x + r.width, r.y + r.height, bx, by);
    // The start is rounded down and the end up, so a pixel the region only partly covers is
    // counted: 10.3 to 20.2 becomes 10 to 21, eleven columns. The end is exclusive, hence clamped
    // to the width itself and not to width - 1. A region wholly to the right of a picture 1280
    // wide gives 1280 for both ends, which is empty; callers must expect that.
    x0 = std::clamp(static_cast<int>(std::floor(ax)), 0, p.width);
    y0 = std::clamp(static_cast<int>(std::floor(ay)), 0, p.height);
    x1 = std::clamp(static_cast<int>(std::ceil(bx)), 0, p.width);
    y1 = std::clamp(static_cast<int>(std::ceil(by)), 0, p.height);
}

// Names the region in a check's report: a path as it was written in the script, fractions as four
// numbers. With %g each number takes at most six significant digits, so the four fit the buffer
// with room to spare.
std::string regionText(const Region& region) {
    if (region.path) return region.path->raw;
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g", static_cast<double>(region.rect.x),
                  static_cast<double>(region.rect.y), static_cast<double>(region.rect.width),
                  static_cast<double>(region.rect.height));
    return text;
}

// Reads one number of a pixels condition. The index is tested before the word is touched, so
// callers may ask for words past the end and get the usage error. Its message speaks of pixels
// alone, which ties it to that condition.
double numberAt(std::span<const ScriptWord> words, std::size_t i) {
    if (i >= words.size() || !words[i].number())
        throw ScriptError(std::string("expected ") + kPixelsUsage);
    return *words[i].number();
}

constexpr const char* kFingerUsage =
    "finger down|move ID X Y, finger down|move ID PATH, "
    "finger down|move ID control wheel|throttle|brake|left|right [DEGREES] or finger up ID";

// A point of the on-screen controls in canvas pixels: a control's middle, or for the wheel the
// point of its rim that many degrees clockwise from its top.
CanvasPoint controlPoint(const std::string& name, std::optional<double> degrees) {
    using C = OnScreenControls;
    // The wheel is handled first because it alone takes degrees; without them the finger goes to
    // its centre.
    if (name == "wheel") {
        if (!degrees) return C::kWheelCentre;
        // Degrees become radians, and the point lies at 0.85 of the radius, inside the outer edge.
        // Sine goes to x and a negated cosine to y, since y grows downwards: 0 degrees is straight
        // above the centre, 90 is to its right at the same height, and -90 is to its left.
        const double a = *degrees * 3.14159265358979 / 180.0;
        const double r = C::kWheelRadius * 0.85;
        return {C::kWheelCentre.x + static_cast<float>(std::sin(a) * r),
                C::kWheelCentre.y - static_cast<float>(std::cos(a) * r)};
    }
    // From here on the control is not the wheel, so an angle is a mistake in the script and is
    // refused, not ignored.
    if (degrees) throw ScriptError(std::string("expected ") + kFingerUsage);
    if (name == "throttle") return C::kThrottle.centre();
    if (name == "brake") return C::kBrake.centre();
    if (name == "left") return C::kLeftArrow.centre();
    if (name == "right") return C::kRightArrow.centre();
    throw ScriptError("finger: no on-screen control " + name +
                      " (wheel, throttle, brake, left or right)");
}

}  // namespace

// Replaces whatever afterFrame held. The front end is captured by reference and must live as long
// as the options are run with; the frame length is copied, so changing it in the options
// afterwards does not reach the hook. Events come first, so that a close request is seen before
// anything is driven or painted.
void renderEveryFrame(RunOptions& options, WindowFrontEnd& frontEnd) {
    options.afterFrame = [&frontEnd, frameLength = options.frameLength](Engine& engine) {
        frontEnd.handleEvents(engine);
        // Closing the window ends the run as a stop signal does (the runner sees those itself).
        if (frontEnd.closedByPlayer())
            throw RunInterrupted{"its window was closed", ScriptRunner::kScriptError};
        // What the window's controls hold reaches the bus before the next frame, as in play.
        frontEnd.drive(engine, static_cast<float>(frameLength));
        // Drawing advances by scaled time while the controls above get the plain frame length.
        // With a frame of 0.02 and a time scale of 0, render receives 0 but drive still receives
        // 0.02.
        frontEnd.render(engine, static_cast<float>(frameLength * engine.timeScale()));
        frontEnd.present();
    };
}

// The front end may be null. The words are registered all the same, so a script run without a
// window gets a message naming --window. Each handler must therefore call needWindow before it
// uses the pointer. A line that is badly formed throws ScriptError; a widget that cannot be found,
// or a screenshot that fails, is reported through context.fail with the script line's number.
void addWindowCommands(ScriptRunner& runner, WindowFrontEnd* frontEnd) {
    auto needWindow = [frontEnd](const char* usage) {
        if (!frontEnd) throw ScriptError(std::string(usage) + " works only with --window");
    };
    runner.addCommand(
        "screenshot", [frontEnd, needWindow](ScriptContext& context, const ScriptLine& line) {
            needWindow("screenshot FILE");
            if (line.arguments().size() != 1) throw ScriptError("expected screenshot FILE");
            std::string error;
            // The front end fills in the error text when it returns false, and that text becomes
            // the failure's message.
            if (!frontEnd->screenshot(context.engine(), line.arguments()[0].text, error))
                context.fail(line.number, error);
        });
    runner.addCommandForm(
        "mouse", "click", [frontEnd, needWindow](ScriptContext& context, const ScriptLine& line) {
            needWindow("mouse click PATH");
            // The word click is itself the first argument, so the path is the second.
            if (line.arguments().size() != 2) throw ScriptError("expected mouse click PATH");
            const PathTarget target = context.paths().resolve(line.arguments()[1]);
            const Widget* widget = PathResolver::componentOf<Widget>(target.value);
            if (!widget) {
                context.fail(line.number,
                             "mouse click: " + line.arguments()[1].raw + " names no widget" +
                                 (target.absence.empty() ? "" : " (" + target.absence + ")"));
                return;
            }
            // The widget's middle is in canvas units and has to be converted before it is queued.
            // The position is taken now, before the frame runs.
            float x = 0.0f, y = 0.0f;
            frontEnd->canvasPointOf(widget->canvasRect().centre(), x, y);
            frontEnd->queueClick(x, y);
            context.runFrames(1);
        });

    // A finger of a touch screen, through SDL's finger events: down or moving at a point of the
    // canvas (fractions X Y, a widget's middle, or an on-screen control), or lifted. One frame
    // runs after each.
    runner.addCommand("finger", [frontEnd, needWindow](ScriptContext& context,
                                                       const ScriptLine& line) {
        needWindow("finger");
        const std::span<const ScriptWord> args = line.arguments();
        // The finger's number is checked before the action word, because all three actions need
        // it. It is what ties a later move or up to the finger that went down.
        if (args.size() < 2 || !args[1].integer())
            throw ScriptError(std::string("expected ") + kFingerUsage);
        const long long finger = *args[1].integer();
        // These are the values a lift is queued with: it takes no position from the script, so x
        // and y stay 0.
        float x = 0.0f, y = 0.0f;
        WindowFrontEnd::FingerAction action = WindowFrontEnd::FingerAction::Up;
        if (args[0].isKeyword("up")) {
            if (args.size() != 2) throw ScriptError(std::string("expected ") + kFingerUsage);
        } else if (args[0].isKeyword("down") || args[0].isKeyword("move")) {
            action = args[0].isKeyword("down") ? WindowFrontEnd::FingerAction::Down
                                               : WindowFrontEnd::FingerAction::Move;
            float fx = 0.0f, fy = 0.0f;
            // The forms are told apart by word count and kind. Four words may be two fractions, as
            // in "down 1 0.5 0.5", or a control, as in "down 1 control brake", so the numbers are
            // tried first. Each branch leaves fractions of the screen in fx and fy, which are
            // converted together at the end.
            if (args.size() == 4 && args[2].number() && args[3].number()) {
                fx = static_cast<float>(*args[2].number());
                fy = static_cast<float>(*args[3].number());
            } else if ((args.size() == 4 || args.size() == 5) && args[2].isKeyword("control")) {
                const CanvasPoint at = controlPoint(
                    args[3].text, args.size() == 5 ? args[4].number() : std::optional<double>());
                // A fifth word that is no number reaches controlPoint as a missing angle, which
                // would mean the wheel's centre; this check turns it into a usage error before
                // anything is queued.
                if (args.size() == 5 && !args[4].number())
                    throw ScriptError(std::string("expected ") + kFingerUsage);
                // Where the control is drawn on this window's shape.
                const CanvasPoint shown = OnScreenControls::onScreen(at, frontEnd->screen());
                // Dividing by the screen's size gives the same fractions a script could have
                // written: on a screen of 1280 by 720, the point 640, 180 becomes 0.5, 0.25.
                fx = shown.x / frontEnd->screen().width;
                fy = shown.y / frontEnd->screen().height;
            } else if (args.size() == 3) {
                const PathTarget target = context.paths().resolve(args[2]);
                const Widget* widget = PathResolver::componentOf<Widget>(target.value);
                if (!widget) {
                    context.fail(line.number,
                                 "finger: " + args[2].raw + " names no widget" +
                                     (target.absence.empty() ? "" : " (" + target.absence + ")"));
                    return;
                }
                // The rect's centre is in the screen's own units, so it is divided by the screen's
                // size just as a control's point is.
                const CanvasPoint c = widget->canvasRect().centre();
                fx = c.x / frontEnd->screen().width;
                fy = c.y / frontEnd->screen().height;
            } else {
                throw ScriptError(std::string("expected ") + kFingerUsage);
            }
            frontEnd->screenPoint(fx, fy, x, y);
        } else {
            throw ScriptError(std::string("expected ") + kFingerUsage);
        }
        frontEnd->queueFinger(action, finger, x, y);
        context.runFrames(1);
    });

    // A game controller's button or axis, as SDL's events of a pad would report them; one frame
    // runs after each.
    runner.addCommand(
        "pad", [frontEnd, needWindow](ScriptContext& context, const ScriptLine& line) {
            needWindow("pad");
            const std::span<const ScriptWord> args = line.arguments();
            constexpr const char* usage = "expected pad press BUTTON or pad axis AXIS VALUE";
            // The word counts are exact, so a surplus word is a usage error. A name the front end
            // does not accept makes the queue call return false, and the message then lists the
            // names to choose from.
            if (args.size() == 2 && args[0].isKeyword("press")) {
                if (!frontEnd->queuePadPress(args[1].text))
                    throw ScriptError("pad: no pad button " + args[1].text +
                                      " (a, b, x, y, back, start, leftstick, leftshoulder, "
                                      "rightshoulder, dpup, dpdown, dpleft, dpright)");
            } else if (args.size() == 3 && args[0].isKeyword("axis") && args[2].number()) {
                if (!frontEnd->queuePadAxis(args[1].text, static_cast<float>(*args[2].number())))
                    throw ScriptError("pad: no pad axis " + args[1].text +
                                      " (leftx, lefty, rightx, righty, lefttrigger, righttrigger)");
            } else {
                throw ScriptError(usage);
            }
            context.runFrames(1);
        });

    // A key of the keyboard pressed and released, as SDL's key events report it; one frame runs
    // after it.
    runner.addCommandForm(
        "key", "press", [frontEnd, needWindow](ScriptContext& context, const ScriptLine& line) {
            needWindow("key press KEY");
            if (line.arguments().size() != 2) throw ScriptError("expected key press KEY");
            // Nothing is queued for a name the front end refuses, and the throw keeps the frame
            // below from running.
            if (!frontEnd->queueKeyPress(line.arguments()[1].text))
                throw ScriptError("key: no key " + line.arguments()[1].text +
                                  " (SDL's key names: O, Escape, Return, Space, ...)");
            context.runFrames(1);
        });

    // Checks on the picture itself: the mean colour of a region, or how much of a region differs
    // from an earlier screenshot (a pixel differs when a channel moved by more than 24 of 255).
    runner.addCondition(
        "pixels",
        [frontEnd, needWindow](ScriptContext& context,
                               std::span<const ScriptWord> words) -> Condition {
            needWindow("expect pixels");
            Region region;
            // Index 0 is the condition's own word. From here i points at the first word not yet
            // used: it ends at 5 after four fractions or at 2 after a path, and later reads are
            // relative to it.
            std::size_t i = 1;
            // A number in this place settles that fractions follow, so all four must be numbers.
            if (i < words.size() && words[i].number()) {
                region.rect = {
                    static_cast<float>(numberAt(words, 1)), static_cast<float>(numberAt(words, 2)),
                    static_cast<float>(numberAt(words, 3)), static_cast<float>(numberAt(words, 4))};
                i = 5;
            } else if (i < words.size()) {
                region.path = words[i];
                i = 2;
            }
            // Guarantees that words[i] exists for the keyword tests below.
            if (i >= words.size()) throw ScriptError(std::string("expected ") + kPixelsUsage);
            // The closure outlives this call, so it keeps pointers to the engine and the resolver
            // and not the context itself. Both must still exist whenever the condition is
            // evaluated.
            Engine* engine = &context.engine();
            const PathResolver* paths = &context.paths();
            // Finds the region at evaluation time, always as fractions of the window. When the
            // path leads to no widget it returns nothing and puts the reason in absence, which the
            // checks report as what was found.
            auto rectOf = [paths, region, frontEnd](std::string& absence) -> std::optional<Rect> {
                if (!region.path) return region.rect;
                const PathTarget target = paths->resolve(*region.path);
                const Widget* widget = PathResolver::componentOf<Widget>(target.value);
                if (!widget) {
                    absence =
                        "no widget" + (target.absence.empty() ? "" : " (" + target.absence + ")");
                    return std::nullopt;
                }
                // Where it is drawn, as fractions of the window.
                float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                frontEnd->widgetBounds(*widget, x0, y0, x1, y1);
                // Widget bounds arrive in window pixels and are divided down so that both kinds of
                // region pass through bounds(). In a window of 1600 by 900, a widget from 400, 90
                // to 800, 180 becomes 0.25, 0.1, 0.25, 0.1. The minimum of 1 avoids dividing by
                // zero when the window has no size.
                const float w = static_cast<float>(std::max(frontEnd->width(), 1));
                const float h = static_cast<float>(std::max(frontEnd->height(), 1));
                return Rect{x0 / w, y0 / h, (x1 - x0) / w, (y1 - y0) / h};
            };
            const std::string subject = "pixels " + regionText(region);

            if (words[i].isKeyword("colour")) {
                const double r = numberAt(words, i + 1), g = numberAt(words, i + 2),
                             b = numberAt(words, i + 3);
                double within = 24.0;
                // The tolerance is optional but must come complete and last. For a path, i is 2,
                // so "pixels PATH colour R G B within D" has to be exactly i + 6 = 8 words.
                if (i + 4 < words.size()) {
                    if (!words[i + 4].isKeyword("within") || i + 6 != words.size())
                        throw ScriptError(std::string("expected ") + kPixelsUsage);
                    within = numberAt(words, i + 5);
                } else if (i + 4 != words.size()) {
                    throw ScriptError(std::string("expected ") + kPixelsUsage);
                }
                // Captures by value, since the parsed numbers and the subject are locals that are
                // gone by the time the check runs.
                return [=]() {
                    CheckResult result;
                    result.subject = subject;
                    char expected[96];
                    std::snprintf(expected, sizeof expected, "a mean colour of %g %g %g within %g",
                                  r, g, b, within);
                    result.expected = expected;
                    std::string absence;
                    const std::optional<Rect> rect = rectOf(absence);
                    if (!rect) {
                        result.found = absence;
                        return result;
                    }
                    const Picture picture = frontEnd->capture(*engine);
                    int x0, y0, x1, y1;
                    bounds(*frontEnd, *rect, picture, x0, y0, x1, y1);
                    // An empty region has no mean; leaving here also keeps the division by n below
                    // from being by zero.
                    if (x1 <= x0 || y1 <= y0) {
                        result.found = "a region outside the picture";
                        return result;
                    }
                    double sum[3] = {0, 0, 0};
                    // The picture is stored row by row with three bytes to a pixel. With a width
                    // of 1280, the green of x = 2, y = 1 is at (1280 + 2) * 3 + 1 = 3847.
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x)
                            for (int c = 0; c < 3; ++c)
                                sum[c] += picture.rgb[(static_cast<std::size_t>(y) *
                                                           static_cast<std::size_t>(picture.width) +
                                                       static_cast<std::size_t>(x)) *
                                                          3 +
                                                      static_cast<std::size_t>(c)];
                    const double n = static_cast<double>((x1 - x0) * (y1 - y0));
                    const double mean[3] = {sum[0] / n, sum[1] / n, sum[2] / n};
                    char found[64];
                    std::snprintf(found, sizeof found, "%.0f %.0f %.0f", mean[0], mean[1], mean[2]);
                    result.found = found;
                    // Every channel must be within the tolerance, the bound included, and the
                    // unrounded means are compared. A mean of 124.4 against 100 within 24 fails,
                    // although the report shows it as 124.
                    result.holds = std::abs(mean[0] - r) <= within &&
                                   std::abs(mean[1] - g) <= within &&
                                   std::abs(mean[2] - b) <= within;
                    return result;
                };
            }
            if (words[i].isKeyword("differ")) {
                // The count is tested first, so words[i + 2] is read only when it exists.
                if (i + 4 != words.size() || !words[i + 2].isKeyword("above"))
                    throw ScriptError(std::string("expected ") + kPixelsUsage);
                const std::string file = words[i + 1].text;
                const double share = numberAt(words, i + 3);
                return [=]() {
                    CheckResult result;
                    result.subject = subject;
                    char expected[96];
                    std::snprintf(expected, sizeof expected, "more than %g of it to differ from %s",
                                  share, file.c_str());
                    result.expected = expected;
                    std::string absence;
                    const std::optional<Rect> rect = rectOf(absence);
                    if (!rect) {
                        result.found = absence;
                        return result;
                    }
                    int w = 0, h = 0, channels = 0;
                    // The last argument asks for three channels whatever the file holds, to match
                    // the captured picture's layout. The file is read anew at each evaluation. The
                    // pixels belong to this closure and are freed on both ways out after loading.
                    unsigned char* earlier = stbi_load(file.c_str(), &w, &h, &channels, 3);
                    const Picture picture = frontEnd->capture(*engine);
                    // Equal sizes are required because one index is used for both pictures below.
                    // A file that could not be read ends here too, and gets the same message.
                    if (!earlier || w != picture.width || h != picture.height) {
                        if (earlier) stbi_image_free(earlier);
                        result.found = "no picture of the same size in " + file;
                        return result;
                    }
                    int x0, y0, x1, y1;
                    bounds(*frontEnd, *rect, picture, x0, y0, x1, y1);
                    std::size_t changed = 0, total = 0;
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x) {
                            const std::size_t at =
                                (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(x)) *
                                3;
                            bool differs = false;
                            for (std::size_t c = 0; c < 3; ++c)
                                differs =
                                    differs || std::abs(static_cast<int>(earlier[at + c]) -
                                                        static_cast<int>(picture.rgb[at + c])) > 24;
                            // Counts a pixel once however many of its channels moved: 100 against
                            // 124 is still the same, 100 against 125 differs.
                            changed += differs ? 1 : 0;
                            ++total;
                        }
                    stbi_image_free(earlier);
                    // An empty region counts as unchanged, 0.0, so it fails even "above 0".
                    const double found =
                        total ? static_cast<double>(changed) / static_cast<double>(total) : 0.0;
                    char text[48];
                    std::snprintf(text, sizeof text, "%.3f", found);
                    result.found = text;
                    // Strictly more than the share, judged before rounding: 0.0504 passes "above
                    // 0.05" though it is reported as 0.050.
                    result.holds = found > share;
                    return result;
                };
            }
            throw ScriptError(std::string("expected ") + kPixelsUsage);
        });
}

}  // namespace corvel::window
