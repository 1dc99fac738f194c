/*
 * Turns a comma-separated text file into rows of string fields held in one object, and answers
 * lookups against them. A load reads the whole file, cuts it into lines and hands each non-blank
 * line to split, which walks it field by field with advplain or advquoted. A new load replaces the
 * rows of the one before. Building records runs such a load itself and leaves its rows in place
 * for later lookups.
 */
#include "data/z_csv_parser.h"

#include <algorithm>
#include <new>

#include "engine/file_utils.h"
#include "engine/log.h"

ZCsvParser* ZCsvParser::m_HCSVFile = nullptr;

ZCsvParser* ZCsvParser::getInstance() {
    if (!m_HCSVFile) m_HCSVFile = new (std::nothrow) ZCsvParser();
    return m_HCSVFile;
}

void ZCsvParser::destroyInstance() {
    delete m_HCSVFile;
    m_HCSVFile = nullptr;
}

bool ZCsvParser::openFile(const char* path) {
    rows_.clear();
    columnCount_ = 0;
    if (!path) return false;
    std::vector<unsigned char> bytes;
    if (!engine::FileUtils::getInstance().readBytes(path, bytes) || bytes.empty()) return false;

    std::vector<std::string> lines;
    // The cut comes before quotes are looked at, so a quoted field ends with its line at the
    // latest.
    StringSplit(std::string(bytes.begin(), bytes.end()), lines, '\n');
    for (std::string& line : lines) {
        // Files written on Windows end their lines with CR LF; the CR is not part of the data.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;  // a blank line of such a file
        std::vector<std::string> fields;
        split(fields, line);
        columnCount_ = std::max(columnCount_, static_cast<int>(fields.size()));
        rows_.push_back(std::move(fields));
    }
    return true;
}

void ZCsvParser::StringSplit(const std::string& s, std::vector<std::string>& out, const char& c) {
    size_t start = s.find_first_not_of(c);
    while (start != std::string::npos) {
        size_t stop = s.find(c, start);
        if (stop == std::string::npos) stop = s.size();
        out.push_back(s.substr(start, stop - start));
        start = s.find_first_not_of(c, stop);
    }
}

// The loop ends on the position a reader returns, so a trailing separator still yields a last
// empty field: a,,b, gives a, empty, b, empty.
void ZCsvParser::split(std::vector<std::string>& fields, std::string line) {
    if (line.empty()) return;
    const size_t length = line.size();
    size_t i = 0;
    while (true) {
        std::string field;
        const size_t j = i < length && line[i] == '"' ? static_cast<size_t>(advquoted(line, field, i + 1))
                                                      : static_cast<size_t>(advplain(line, field, i));
        fields.push_back(std::move(field));
        if (j >= length) break;
        i = j + 1;
    }
}

int ZCsvParser::advplain(const std::string& s, std::string& field, unsigned i) {
    size_t stop = s.find_first_of(separator_, i);
    if (stop == std::string::npos) stop = s.size();
    field = i < stop ? s.substr(i, stop - i) : std::string();
    return static_cast<int>(stop);
}

// Expects i just past the opening quote. For "a""b"x,c the doubled quote adds one quote, the x
// after the closing quote is appended, and the field is a"bx with 7 returned. Without a closing
// quote the rest of the line is the field.
int ZCsvParser::advquoted(const std::string& s, std::string& field, unsigned i) {
    field.clear();
    const size_t length = s.size();
    size_t j = i;
    for (; j < length; ++j) {
        if (s[j] != '"') {
            field += s[j];
            continue;
        }
        if (j + 1 < length && s[j + 1] == '"') {
            field += '"';
            ++j;
            continue;
        }
        // The closing quote: anything up to the next separator belongs to the field as it stands.
        size_t stop = s.find_first_of(separator_, j + 1);
        if (stop == std::string::npos) stop = length;
        field.append(s, j + 1, stop - (j + 1));
        return static_cast<int>(stop);
    }
    return static_cast<int>(length);
}

const char* ZCsvParser::getData(unsigned row, unsigned col) {
    if (row >= rows_.size() || col >= rows_[row].size()) return "";
    // The pointer reaches into the stored row, so it lasts no longer than the next load or the
    // parser itself.
    return rows_[row][col].c_str();
}

int ZCsvParser::findColsData(int col, const char* value) {
    if (!value) return -1;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const std::vector<std::string>& row = rows_[r];
        const bool inRow = col >= 0 && static_cast<size_t>(col) < row.size();
        // A row without this column compares as an empty string, so a search for "" can answer
        // with a row that is too short.
        if ((inRow ? row[static_cast<size_t>(col)] : std::string()) == value) return static_cast<int>(r);
    }
    return -1;
}

std::vector<ZCsvParser::Record> ZCsvParser::parserCsvFile(const char* path) {
    std::vector<Record> records;
    // The result needs no check: a failed load leaves no rows, and the size test below returns.
    openFile(path);
    if (rows_.size() < 3) return records;
    const size_t columns = static_cast<size_t>(columnCount_);
    const size_t count = rows_.size() - 2;
    // Dividing keeps the test from overflowing, and count is at least 1 here. With 1000 records,
    // 262144 / 1000 allows 262 columns; 263 are refused.
    if (columns > kMaxPairs / count) {
        engine::log("csv: %s has %zu columns and %zu records, more than the %zu fields a file may hold; it gives no records",
                    path, columns, count, kMaxPairs);
        return records;
    }
    std::vector<std::string> names = rows_[1];
    // columnCount_ is the widest row's width, so this can only lengthen names, and names[c] stays
    // in range below.
    names.resize(columns);
    records.reserve(count);
    for (size_t r = 2; r < rows_.size(); ++r) {
        std::vector<std::string>& row = rows_[r];
        Record record;
        record.reserve(columns);
        for (size_t c = 0; c < columns; ++c) record.emplace_back(names[c], c < row.size() ? row[c] : std::string());
        records.push_back(std::move(record));
    }
    return records;
}
