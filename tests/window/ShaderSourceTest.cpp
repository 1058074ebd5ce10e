#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "window/PanelRenderer.h"
#include "window/Shaders.h"

namespace corvel::window {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The desktop renderer only ever compiles the GLSL 3.30 sources, so the OpenGL ES 3.00 ones that
// phones would compile are checked here, with the reference compiler: every program of both
// dialects compiles, and its two stages link (what the vertex stage passes on, the fragment stage
// takes in).
TEST(ShaderSources, EveryProgramCompilesAndLinksInBothDialects) {
    const fs::path dir = fs::temp_directory_path() / ("corvel-shaders-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (GlslDialect dialect : {GlslDialect::Core330, GlslDialect::Es300}) {
        const std::string tag = dialect == GlslDialect::Es300 ? "es300" : "core330";
        std::vector<ProgramSource> programs = allPrograms(dialect);
        programs.push_back(panelProgram(dialect));
        for (const ProgramSource& program : programs) {
            std::string stem = program.name + "-" + tag;
            for (char& c : stem)
                if (c == ' ') c = '_';
            const fs::path vertex = dir / (stem + ".vert");
            const fs::path fragment = dir / (stem + ".frag");
            const fs::path log = dir / (stem + ".log");
            write(vertex, program.vertex);
            write(fragment, program.fragment);
            const std::string command = std::string(CORVEL_GLSLANG) + " -l " + vertex.string() +
                                        " " + fragment.string() + " > " + log.string() + " 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << program.name << " (" << tag << "):\n"
                                                       << read(log);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace corvel::window
