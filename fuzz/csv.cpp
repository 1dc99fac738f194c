// CSV files through the reader, its records and its lookups.
#include "data/z_csv_parser.h"
#include "fuzz/fuzz_target.h"

GLIMWICK_FUZZ_TARGET(csv) {
    const std::string path = fuzz::writeFile("fuzz.csv", data, size);
    ZCsvParser* csv = ZCsvParser::getInstance();
    size_t held = 0;
    for (const ZCsvParser::Record& record : csv->parserCsvFile(path.c_str())) {
        // One pair per column, whatever the row holds.
        if (record.size() != static_cast<size_t>(csv->getColumnCount())) fuzz::fail("csv", "a record lacks columns");
        held += record.size();
    }
    // However wide one line and however many short rows, the records stay within their bound.
    if (held > ZCsvParser::kMaxPairs) fuzz::fail("csv", "records hold more pairs than a file may");
    for (unsigned row = 0; row < 3; ++row) (void)csv->getData(row, row);
    (void)csv->findColsData(0, csv->getData(0, 0));
    (void)csv->findColsData(csv->getColumnCount(), "");
    ZCsvParser::destroyInstance();
    return 0;
}
