/*
 * Checks the CSV reader at three levels: splitting one line into fields, reading a file into rows,
 * and turning those rows into records. The line tests use a parser of their own and pass it text
 * directly. The file tests write small files, read them through the shared instance, and rely on
 * the fixture to destroy that instance and delete the files afterwards. Rows stay in the instance
 * between calls, so opening a second file replaces what the first one left.
 */
#include "data/z_csv_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace {

using Fields = std::vector<std::string>;

struct LineCase {
    const char* line;
    Fields fields;
};

TEST(CsvLine, QuotesSeparatorsAndEmptyFields) {
    // Quotes only decide whether a comma separates: "ab"cd joins to abcd, and a quote left open
    // runs to the end of the line, commas included. A single comma gives two empty fields, an
    // empty line none.
    const LineCase cases[] = {
        {R"(a,"b,c",d)", {"a", "b,c", "d"}},
        {R"("say ""hi""",x)", {"say \"hi\"", "x"}},
        {R"("""")", {"\""}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {R"("ab"cd,e)", {"abcd", "e"}},
        {R"("open,quote)", {"open,quote"}},
        {" a , b ", {" a ", " b "}},
        {R"("",x)", {"", "x"}},
        {R"(x,")", {"x", ""}},
        {"", {}},
    };
    ZCsvParser parser;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        Fields fields;
        parser.split(fields, c.line);
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(CsvLine, LinesSkipRunsOfLineFeeds) {
    ZCsvParser parser;
    Fields lines;
    // Empty pieces are dropped here, the reverse of commas, where a,,b keeps its empty middle
    // field.
    parser.StringSplit("\n\na\n\n\nb\nc", lines, '\n');
    EXPECT_EQ(lines, (Fields{"a", "b", "c"}));
}

class CsvFile : public ::testing::Test {
protected:
    void TearDown() override {
        ZCsvParser::destroyInstance();
        for (const std::string& path : written_) engine::FileUtils::getInstance().removeFile(path);
    }
    std::string write(const char* name, const std::string& bytes) {
        const std::string path = engine::FileUtils::getInstance().getWritablePath() + name;
        // This is an EXPECT because the fatal ASSERT macros return without a value and can't be
        // used in a function that returns a string.
        EXPECT_TRUE(engine::FileUtils::getInstance().writeStringToFile(bytes, path));
        written_.push_back(path);
        return path;
    }

    std::vector<std::string> written_;
};

TEST_F(CsvFile, CrLfLinesLoseTheirCarriageReturn) {
    ZCsvParser* csv = ZCsvParser::getInstance();
    ASSERT_TRUE(csv->openFile(write("crlf.csv", "title\r\nid,name\r\n7,\"cat\"\r\n\r\n8,dog\r\n").c_str()));
    // The four rows are title, names, cat and dog. The line holding only a carriage return makes
    // no row.
    EXPECT_EQ(csv->getRowCount(), 4u);
    EXPECT_STREQ(csv->getData(2, 1), "cat");
    EXPECT_STREQ(csv->getData(3, 1), "dog");
    EXPECT_EQ(csv->findColsData(1, "dog"), 3);
}

TEST_F(CsvFile, BlankLinesMakeNoRowsAndTheWidestRowGivesTheColumnCount) {
    ZCsvParser* csv = ZCsvParser::getInstance();
    ASSERT_TRUE(csv->openFile(write("blank.csv", "\n\na,b\n\n\nc,d,e,\nf").c_str()));
    EXPECT_EQ(csv->getRowCount(), 3u);
    // The trailing comma in the second row adds an empty fourth field, which makes that row the
    // widest.
    EXPECT_EQ(csv->getColumnCount(), 4);
    EXPECT_STREQ(csv->getData(1, 3), "");
    EXPECT_STREQ(csv->getData(2, 0), "f");
}

TEST_F(CsvFile, OutOfRangeFieldsAreEmptyAndLookupsMissWithMinusOne) {
    ZCsvParser* csv = ZCsvParser::getInstance();
    ASSERT_TRUE(csv->openFile(write("lookup.csv", "a,b\nc\nd,e\n").c_str()));
    EXPECT_STREQ(csv->getData(3, 0), "");
    EXPECT_STREQ(csv->getData(0, 2), "");
    EXPECT_EQ(csv->findColsData(1, "e"), 2);
    EXPECT_EQ(csv->findColsData(1, ""), 1);  // a row without the column compares as empty
    // Column -1 already reads as empty in row 0, so the search stops there.
    EXPECT_EQ(csv->findColsData(-1, ""), 0);
    EXPECT_EQ(csv->findColsData(0, "x"), -1);
}

TEST_F(CsvFile, EveryRecordHasAPairForEveryColumn) {
    const std::string path = write("records.csv", "Level 1\nid,name\n7,cat\n8\n9,dog,extra\n");
    // Row 0 is a title, row 1 holds the names and records start at row 2, so five rows give three
    // records.
    const std::vector<ZCsvParser::Record> records = ZCsvParser::getInstance()->parserCsvFile(path.c_str());
    using Pairs = ZCsvParser::Record;
    ASSERT_EQ(records.size(), 3u);
    // The widest row has three fields: the names row lacks the third name, short rows their fields.
    EXPECT_EQ(records[0], (Pairs{{"id", "7"}, {"name", "cat"}, {"", ""}}));
    EXPECT_EQ(records[1], (Pairs{{"id", "8"}, {"name", ""}, {"", ""}}));
    EXPECT_EQ(records[2], (Pairs{{"id", "9"}, {"name", "dog"}, {"", "extra"}}));

    const std::string one = write("one.csv", "title\nid,name\n7,cat\n");
    EXPECT_EQ(ZCsvParser::getInstance()->parserCsvFile(one.c_str()),
              (std::vector<Pairs>{{{"id", "7"}, {"name", "cat"}}}));
    const std::string header = write("header.csv", "title\nid,name\n");
    EXPECT_TRUE(ZCsvParser::getInstance()->parserCsvFile(header.c_str()).empty());
}

// A file's records hold columns times records pairs: a wide line over many short rows would make
// a small file cost that product, so a file past the bound is refused, and says why.
TEST_F(CsvFile, AFileOfMorePairsThanTheBoundIsRefused) {
    using Pairs = ZCsvParser::Record;
    const size_t columns = 5001;
    // Integer division gives the largest number of records that stays within the bound; one more
    // goes past it.
    const size_t within = ZCsvParser::kMaxPairs / columns;  // records that fit: the wide one and short ones
    std::string rows;
    for (size_t i = 1; i < within; ++i) rows += "7\n";
    const std::string fits = write("wide.csv", "title\nid\n" + std::string(columns - 1, ',') + "\n" + rows);
    const std::vector<Pairs> records = ZCsvParser::getInstance()->parserCsvFile(fits.c_str());
    ASSERT_EQ(records.size(), within);
    for (const Pairs& record : records) ASSERT_EQ(record.size(), columns);
    EXPECT_EQ(records[1][0], (std::pair<std::string, std::string>{"id", "7"}));
    EXPECT_EQ(records[1][columns - 1], (std::pair<std::string, std::string>{"", ""}));

    std::vector<std::string> lines;
    engine::LogSink previous = engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const std::string past = write("wider.csv", "title\nid\n" + std::string(columns - 1, ',') + "\n" + rows + "8\n");
    EXPECT_TRUE(ZCsvParser::getInstance()->parserCsvFile(past.c_str()).empty());
    // The sink writes into a local list, so the old one goes back before the ASSERT below, which
    // could leave the test early.
    engine::setLogSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(past), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::to_string(ZCsvParser::kMaxPairs)), std::string::npos) << lines[0];
    // Title, names and within + 1 records make within + 3 rows: the refusal concerns building
    // records, not reading rows.
    EXPECT_EQ(ZCsvParser::getInstance()->getRowCount(), within + 3) << "its rows are still read";
    EXPECT_GT((within + 1) * columns, ZCsvParser::kMaxPairs);
}

TEST_F(CsvFile, MissingOrEmptyFileReadsNothingAndDropsTheLastFile) {
    ZCsvParser* csv = ZCsvParser::getInstance();
    ASSERT_TRUE(csv->openFile(write("some.csv", "a,b\n").c_str()));
    // This follows a successful open, so old rows would show if a failed open kept them.
    EXPECT_FALSE(csv->openFile("csv/Level_999.csv"));
    EXPECT_EQ(csv->getRowCount(), 0u);
    EXPECT_EQ(csv->getColumnCount(), 0);
    EXPECT_FALSE(csv->openFile(write("empty.csv", "").c_str()));
    EXPECT_TRUE(csv->parserCsvFile("csv/Level_999.csv").empty());
}

TEST_F(CsvFile, SharedInstanceLivesUntilDestroyed) {
    ZCsvParser* first = ZCsvParser::getInstance();
    EXPECT_EQ(ZCsvParser::getInstance(), first);
    ZCsvParser::destroyInstance();
    EXPECT_EQ(ZCsvParser::m_HCSVFile, nullptr);
    ZCsvParser::destroyInstance();  // a second call is harmless
    // The new pointer isn't compared with the first one, because a new object may get the same
    // address.
    EXPECT_NE(ZCsvParser::getInstance(), nullptr);
}

}  // namespace
