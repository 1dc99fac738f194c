// CSV files through the reader, its records and its lookups.
#include "data/z_csv_parser.h"
#include "fuzz/fuzz_target.h"

GLIMWICK_FUZZ_TARGET(csv) {
    const std::string path = fuzz::writeFile("fuzz.csv", data, size);
    ZCsvParser* csv = ZCsvParser::getInstance();
    size_t held = 0;
    for (const ZCsvParser::Record& record : csv->parserCsvFile(path.c_str())) held += record.size();
    // A record holds no more pairs than its row has fields, and no row more fields than bytes.
    if (held > size + 1) fuzz::fail("csv", "records hold more fields than the file has bytes");
    for (unsigned row = 0; row < 3; ++row) (void)csv->getData(row, row);
    (void)csv->findColsData(0, csv->getData(0, 0));
    (void)csv->findColsData(csv->getColumnCount(), "");
    ZCsvParser::destroyInstance();
    return 0;
}
