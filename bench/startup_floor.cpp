// The floor of the start-up benchmark: a trivial program that reads every
// file a headless mazewalk run reads (tables.dat, bitmaps.def and the
// palette and pictures it names, the faces, world.map) from the current
// directory, byte for byte into memory, prints one line and ends.

#include <cstdio>
#include <string>
#include <vector>

namespace {

size_t ReadAll(const std::string& name, std::vector<unsigned char>* into) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return 0;
    unsigned char buffer[8192];
    size_t total = 0;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0; total += n)
        into->insert(into->end(), buffer, buffer + n);
    std::fclose(f);
    return total;
}

} // namespace

int main() {
    std::vector<unsigned char> bytes;
    size_t total = ReadAll("tables.dat", &bytes);
    std::FILE* list = std::fopen("bitmaps.def", "r");
    if (list != nullptr) {
        char name[256];
        for (int i = 0; i < 18 && std::fscanf(list, "%255s", name) == 1; ++i)
            total += ReadAll(std::string(name) + (i == 0 ? ".pal" : ".pcx"), &bytes);
        std::fclose(list);
    }
    for (int i = 0; i < 5; ++i) total += ReadAll("face" + std::to_string(i) + ".pcx", &bytes);
    total += ReadAll("world.map", &bytes);
    std::printf("%zu bytes read\n", total);
    return total > 0 ? 0 : 1;
}
