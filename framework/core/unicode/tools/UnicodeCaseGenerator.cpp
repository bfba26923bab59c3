// Writes the packed case tables from the Unicode Character Database:
//   velmora_unicode_generator <UnicodeData.txt> <DerivedAge.txt> <output.cpp>
#include "CaseTableGenerator.h"

#include "orvo/UnicodeTables.h"

#include <exception>
#include <fstream>
#include <iostream>

// Exit codes: 0 when the source was written, 2 for a wrong argument count, 1 for unreadable input,
// a wrong page count or a failed write.
int main(int argc, char** argv)
{
    using namespace orvo::unicode_gen;
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <UnicodeData.txt> <DerivedAge.txt> <output.cpp>\n";
        return 2;
    }
    try {
        // 4 and 0 are the major and minor version that decide which mappings are kept.
        const CaseDeltas deltas = readCaseDeltas(argv[1], argv[2], 4, 0);
        const CaseTableLayout layout = layoutPages(deltas);
        const auto poolPages = layout.pool.size() / orvo::CUnicodeTables::kPageSize;
        std::cout << "lower-case changes: " << countChanges(deltas.lower) << "\n"
                  << "upper-case changes: " << countChanges(deltas.upper) << "\n"
                  << "pool pages: " << poolPages << "\n";
        // This test comes before the output is opened, since opening truncates it; on a mismatch
        // an earlier output file keeps its contents.
        if (poolPages != static_cast<std::size_t>(orvo::CUnicodeTables::kPoolPageCount)) {
            std::cerr << "error: the tables need exactly " << orvo::CUnicodeTables::kPoolPageCount
                      << " pool pages\n";
            return 1;
        }
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out << writeCaseDataSource(layout);
        // Closing flushes the buffered text, so a write that fails late still shows in the stream
        // state tested next.
        out.close();
        if (!out) {
            std::cerr << "error: cannot write " << argv[3] << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
