// Every row of a data set as velmora-cli's values format gives it, held once for a table: the row's number,
// name, status, messages, the user's own columns and the values record, plus the analysis and conditions the
// reader gave the calculation. Column by column (numbers in their own width, texts as codes into each column's
// few distinct texts), so a million rows cost about their numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch.h"
#include "values.h"

namespace velmora {

// A column that grows in blocks: appending never moves what is there (a million rows are not copied again at
// each doubling, nor once more to give back the room left over).
template <class T>
class Chunked {
public:
    static constexpr std::size_t kShift = 14;
    static constexpr std::size_t kBlock = std::size_t{1} << kShift;

    void push_back(const T& v) {
        if (size_ % kBlock == 0) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlock);
        }
        blocks_.back().push_back(v);
        ++size_;
    }
    const T& operator[](std::size_t i) const { return blocks_[i >> kShift][i & (kBlock - 1)]; }
    std::size_t size() const { return size_; }
    void shrink() {
        if (!blocks_.empty()) blocks_.back().shrink_to_fit();
        blocks_.shrink_to_fit();
    }

private:
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};

class ValuesTable {
public:
    // The user's columns as the header writes them (raw bytes, in file order).
    explicit ValuesTable(std::vector<std::string> userNames = {});

    // Appends a calculated row (as calculateDatasetRow left it); `user` holds the user's cells, raw.
    void append(long row, std::string_view name, Outcome outcome, const std::vector<std::string>& messages,
                const ValuesRecord& values, std::span<const std::string_view> user, const RowInput& input);
    // Gives back the room the vectors grew beyond their rows.
    void shrink();

    std::size_t size() const { return rows_.size(); }
    const std::vector<std::string>& userNames() const { return userNames_; }

    long rowNumber(std::size_t i) const { return rows_[i]; }
    Outcome outcome(std::size_t i) const { return static_cast<Outcome>(outcome_[i]); }
    std::string_view name(std::size_t i) const { return slice(i, 0); }
    std::string_view user(std::size_t i, std::size_t k) const { return slice(i, 2 + k); }
    // The messages, in order (the reader's, then the calculation's).
    std::vector<std::string> messages(std::size_t i) const;
    // The first message's text joined: empty when there is none.
    std::string_view messagesBlock(std::size_t i) const { return slice(i, 1); }
    // A values column: NaN where there is no value (and for texts).
    double number(std::size_t i, std::size_t column) const;
    // A text column: a null view where there is no value.
    std::string_view text(std::size_t i, std::size_t column) const;
    // The whole record, texts pointing into the table.
    void record(std::size_t i, ValuesRecord& out) const;
    // The TAS point of the values record (silica, total alkali), when the row has one.
    std::optional<std::array<double, 2>> tasPoint(std::size_t i) const;

    // The analysis and conditions as the reader gave them to the calculation: the text of each of the 17
    // input fields (nullopt: the field kept its start-up text), and the row's setting (nullopt: the run's).
    std::array<std::optional<std::string_view>, kFieldCount> fields(std::size_t i) const;
    std::optional<Setting> setting(std::size_t i) const;

private:
    // Texts of a row: name, messages (joined by '\0'), the user's cells, then the present input fields.
    std::string_view slice(std::size_t i, std::size_t k) const;

    std::vector<std::string> userNames_;
    Chunked<long> rows_;
    Chunked<std::uint8_t> outcome_;
    Chunked<std::uint8_t> setting_;      // 0 none, 1 plutonic, 2 volcanic
    Chunked<std::uint32_t> fieldMask_;   // the input fields present
    Chunked<std::uint32_t> messageCount_;
    // Every row's texts in blocks of text: per row 2 + users + 17 texts, one after another in one block, each
    // found by its end within the row.
    std::vector<std::string> textBlocks_;
    Chunked<std::uint32_t> rowBlock_;
    Chunked<std::uint32_t> rowStart_;
    Chunked<std::uint32_t> textEnd_;
    std::size_t textsPerRow_ = 0;
    // The numbers by column, in the width the calculation keeps them; an index into them per values column.
    std::vector<Chunked<double>> doubles_;
    std::vector<Chunked<float>> singles_;
    // A text column: per row a code, 0 for no value, else 1 + the index of its text.
    struct TextColumn {
        Chunked<std::uint32_t> code;
        std::vector<std::string> texts;
        // Looked up by the view the record holds: no string is made for a text seen before.
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
        };
        std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> index;
    };
    std::vector<TextColumn> textColumns_;
    std::array<std::size_t, kValueCount> slot_{};
};

}  // namespace velmora
