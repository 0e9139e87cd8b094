// The site graph reader on arbitrary bytes, as a dot file the user opens hands them to it: it
// ends, never crashes, and answers only well-formed rows and a bounded problem list.

#include "FuzzSetup.h"
#include "viz/DotSitemapReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quietFuzzEnvironment();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const DotSitemapReader::Reading reading = DotSitemapReader::readText(DotSitemapReader::decode(bytes));
    if (reading.ok() == reading.graph.rows.isEmpty())
        __builtin_trap();
    for (const DotSitemapGraph::Row& row : reading.graph.rows) {
        if (row.names.size() < 2)
            __builtin_trap();
        if (row.connectionType != QLatin1String("->") && row.connectionType != QLatin1String("--"))
            __builtin_trap();
    }
    // At most the listed problems and the line that says more were left out.
    if (reading.graph.problems.size() > 101)
        __builtin_trap();
    return 0;
}
