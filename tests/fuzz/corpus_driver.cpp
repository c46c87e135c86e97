// Feeds each file named on the command line, or each file of a folder named
// there, to the fuzz target's entry point once: the corpus as a plain test,
// without new fuzzing. Ends with 0 when every input was read and answered.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {
bool feed(const std::string &path) {
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(file);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}
}  // namespace

int main(int argc, char **argv) {
    int inputs = 0;
    for (int i = 1; i < argc; i++) {
        struct stat info;
        if (stat(argv[i], &info) != 0) {
            fprintf(stderr, "corpus_driver: cannot read %s\n", argv[i]);
            return 1;
        }
        std::vector<std::string> paths;
        if (S_ISDIR(info.st_mode)) {
            DIR *dir = opendir(argv[i]);
            if (dir == nullptr) return 1;
            for (dirent *entry; (entry = readdir(dir)) != nullptr;)
                if (entry->d_name[0] != '.')
                    paths.push_back(std::string(argv[i]) + "/" + entry->d_name);
            closedir(dir);
        } else {
            paths.push_back(argv[i]);
        }
        for (const auto &path : paths) {
            if (!feed(path)) {
                fprintf(stderr, "corpus_driver: cannot read %s\n", path.c_str());
                return 1;
            }
            inputs++;
        }
    }
    printf("corpus_driver: %d inputs read\n", inputs);
    // An empty corpus proves nothing.
    return inputs > 0 ? 0 : 1;
}
