// Any bytes as a dump file: the reader refuses or reads records that write back and read
// again unchanged; and any caption and text survive a write and a read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "forms/error.h"
#include "settings/delete.h"

using namespace pastrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("pastrel-fuzz-dump-" + std::to_string(::getpid())))
                                        .string();
    std::string in(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << in;
    }
    try {
        std::vector<dump_record> records = read_dump_file(path);
        write_dump_file(path, records);
        if (read_dump_file(path) != records)
            std::abort();
    } catch (const run_error&) {
    }

    std::size_t cut = in.find('\x01');
    std::vector<dump_record> mine{
        {in.substr(0, cut), cut == std::string::npos ? "" : in.substr(cut + 1)}, {"second", in}};
    write_dump_file(path, mine);
    if (read_dump_file(path) != mine)
        std::abort();
    std::remove(path.c_str());
    return 0;
}
