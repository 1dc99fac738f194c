#include "data/z_csv_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_utils.h"

namespace {

using Fields = std::vector<std::string>;

struct LineCase {
    const char* line;
    Fields fields;
};

TEST(CsvLine, QuotesSeparatorsAndEmptyFields) {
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
        EXPECT_TRUE(engine::FileUtils::getInstance().writeStringToFile(bytes, path));
        written_.push_back(path);
        return path;
    }

    std::vector<std::string> written_;
};

TEST_F(CsvFile, CrLfLinesLoseTheirCarriageReturn) {
    ZCsvParser* csv = ZCsvParser::getInstance();
    ASSERT_TRUE(csv->openFile(write("crlf.csv", "title\r\nid,name\r\n7,\"cat\"\r\n\r\n8,dog\r\n").c_str()));
    EXPECT_EQ(csv->getRowCount(), 4u);
    EXPECT_STREQ(csv->getData(2, 1), "cat");
    EXPECT_STREQ(csv->getData(3, 1), "dog");
    EXPECT_EQ(csv->findColsData(1, "dog"), 3);
}

TEST_F(CsvFile, BlankLinesMakeNoRowsAndTheWidestRowGivesTheColumnCount) {
    ZCsvParser* csv = ZCsvParser::getInstance();
    ASSERT_TRUE(csv->openFile(write("blank.csv", "\n\na,b\n\n\nc,d,e,\nf").c_str()));
    EXPECT_EQ(csv->getRowCount(), 3u);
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
    EXPECT_EQ(csv->findColsData(-1, ""), 0);
    EXPECT_EQ(csv->findColsData(0, "x"), -1);
}

TEST_F(CsvFile, RecordsAreKeyedByTheSecondLine) {
    const std::string path = write("records.csv", "Level 1\nid,name\n7,cat\n8\n9,dog,extra\n");
    const std::vector<ZCsvParser::Record> records = ZCsvParser::getInstance()->parserCsvFile(path.c_str());
    using Pairs = ZCsvParser::Record;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (Pairs{{"id", "7"}, {"name", "cat"}}));
    EXPECT_EQ(records[1], (Pairs{{"id", "8"}}));
    EXPECT_EQ(records[2], (Pairs{{"id", "9"}, {"name", "dog"}, {"", "extra"}}));

    const std::string one = write("one.csv", "title\nid,name\n7,cat\n");
    EXPECT_EQ(ZCsvParser::getInstance()->parserCsvFile(one.c_str()),
              (std::vector<Pairs>{{{"id", "7"}, {"name", "cat"}}}));
    // One wide line does not make every other row as wide.
    const std::string wide = write("wide.csv", "title\nid\n" + std::string(5000, ',') + "\n7\n8\n");
    const std::vector<Pairs> wideRecords = ZCsvParser::getInstance()->parserCsvFile(wide.c_str());
    ASSERT_EQ(wideRecords.size(), 3u);
    EXPECT_EQ(wideRecords[0].size(), 5001u);
    EXPECT_EQ(wideRecords[1], (Pairs{{"id", "7"}}));
    EXPECT_EQ(wideRecords[2], (Pairs{{"id", "8"}}));
    const std::string header = write("header.csv", "title\nid,name\n");
    EXPECT_TRUE(ZCsvParser::getInstance()->parserCsvFile(header.c_str()).empty());
}

TEST_F(CsvFile, MissingOrEmptyFileReadsNothingAndDropsTheLastFile) {
    ZCsvParser* csv = ZCsvParser::getInstance();
    ASSERT_TRUE(csv->openFile(write("some.csv", "a,b\n").c_str()));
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
    EXPECT_NE(ZCsvParser::getInstance(), nullptr);
}

}  // namespace
