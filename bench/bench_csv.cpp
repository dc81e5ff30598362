// The CSV import's reading as one whole process: read the file, index its records, select them as every import
// does (SetRecordSizeToMax) and split each selected record, as RunCsvImport hands them to a tab. Run it under a
// whole-process timer for time and peak memory; --floor only reads the file, for comparison.
//
// usage: bench_csv --write FILE MEGABYTES   writes a file of one-letter lines ("a\n") of that size
//        bench_csv FILE                      imports it (prints the selected records and fields)
//        bench_csv --floor FILE              reads it into memory (prints its size)
#include "AtomicFile.h"
#include "CSFParser.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--write" && argc == 4) {
        const size_t bytes = static_cast<size_t>(std::atof(argv[3]) * 1e6) / 2 * 2;
        std::string text;
        text.reserve(bytes);
        while (text.size() < bytes) {
            text.push_back('a');
            text.push_back('\n');
        }
        return WriteFileAtomically(argv[2], text) ? 0 : 1;
    }
    if (mode == "--floor" && argc == 3) {
        std::string data;
        if (!ReadWholeFile(argv[2], data))
            return 1;
        std::printf("%zu bytes\n", data.size());
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_csv --write FILE MEGABYTES | bench_csv FILE | bench_csv --floor FILE\n");
        return 64;
    }
    CSFParser parser(std::string(argv[1]), 0, true);
    parser.SetRecordSizeToMax();
    size_t fields = 0;
    for (unsigned long i = 0; i < parser.GetRecordCount(); ++i)
        fields += parser.GetRecord(i).size();
    std::printf("%lu records, %zu fields\n", parser.GetRecordCount(), fields);
    return 0;
}
