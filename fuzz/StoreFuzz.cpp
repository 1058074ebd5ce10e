// The store's opening on any file: the input is the store file. Opening must never crash or
// trip a sanitizer, whatever it decides (use it, move it aside, refuse it), and the store must
// work afterwards: a write, a flush and a reopen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store/Store.h"

using namespace corvel;
namespace fs = std::filesystem;

namespace {

struct Workspace {
    fs::path dir;
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "corvel-fuzz-store-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 256 * 1024) return -1;
    static Workspace w;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(w.dir, ignored)) fs::remove_all(entry, ignored);
    const fs::path file = w.dir / "store.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Store store([](const std::string&) {});
    store.open(file);
    for (const auto& [key, value] : store.entries()) (void)key, (void)value;
    store.setInt("coins", 7);
    store.setString("Name", "fuzz");
    store.flush();
    store.close();
    Store again([](const std::string&) {});
    if (again.open(file) && !again.readOnly() && again.getInt("coins") != 7) __builtin_trap();
    return 0;
}
