#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Reads a comma-separated file into rows of fields. Quoted fields may hold the separator and
// doubled quotes; a file whose second line names the columns reads as records of
// (column name, value) pairs.
class ZCsvParser {
public:
    using Record = std::vector<std::pair<std::string, std::string>>;

    static ZCsvParser* getInstance();
    static void destroyInstance();

    ZCsvParser() = default;
    ~ZCsvParser() = default;
    ZCsvParser(const ZCsvParser&) = delete;
    ZCsvParser& operator=(const ZCsvParser&) = delete;

    // Replaces the rows with the file's; false when nothing could be read (no rows then).
    bool openFile(const char* path);
    // The pieces of s between runs of c; empty pieces are skipped.
    void StringSplit(const std::string& s, std::vector<std::string>& out, const char& c);
    // Appends the fields of one line.
    void split(std::vector<std::string>& fields, std::string line);
    // Read one field from position i; answer the position of the separator that ends it, or the
    // line's length.
    int advquoted(const std::string& s, std::string& field, unsigned i);
    int advplain(const std::string& s, std::string& field, unsigned i);

    // "" for a row or column that does not exist.
    const char* getData(unsigned row, unsigned col);
    // The first row whose field in column col is value; -1 when none.
    int findColsData(int col, const char* value);
    // Rows from the third on, keyed by the second row's names (the first row is a title): one
    // pair per column, missing names and fields empty. A file whose records would hold more
    // than kMaxPairs pairs gives none, and is logged.
    std::vector<Record> parserCsvFile(const char* path);
    // The pairs the records of one file may hold (columns times records): a wide line over many
    // short rows must not make a small file cost their product.
    static constexpr size_t kMaxPairs = 1u << 18;

    int getColumnCount() const { return columnCount_; }
    size_t getRowCount() const { return rows_.size(); }

    static ZCsvParser* m_HCSVFile;

private:
    std::vector<std::vector<std::string>> rows_;
    std::string separator_ = ",";
    int columnCount_ = 0;
};
