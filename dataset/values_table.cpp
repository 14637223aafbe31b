#include "values_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

ValuesTable::ValuesTable(std::vector<std::string> userNames)
    : userNames_(std::move(userNames)), textsPerRow_(2 + userNames_.size() + kFieldCount) {
    for (std::size_t c = 0; c < kValueCount; ++c) {
        switch (kValueColumns[c].type) {
            case ValueType::Double:
                slot_[c] = doubles_.size();
                doubles_.emplace_back();
                break;
            case ValueType::Single:
            case ValueType::Flag:  // 1, 0 or NaN, exactly as a float
                slot_[c] = singles_.size();
                singles_.emplace_back();
                break;
            case ValueType::Text:
                slot_[c] = textColumns_.size();
                textColumns_.emplace_back();
                break;
        }
    }
}

void ValuesTable::append(long row, std::string_view name, Outcome outcome, const std::vector<std::string>& messages,
                         const ValuesRecord& values, std::span<const std::string_view> user, const RowInput& input) {
    rows_.push_back(row);
    outcome_.push_back(static_cast<std::uint8_t>(outcome));
    setting_.push_back(!input.setting ? 0 : *input.setting == Setting::Plutonic ? 1 : 2);
    messageCount_.push_back(static_cast<std::uint32_t>(messages.size()));
    // The row's texts go whole into one block: the last one, or a new one when they do not fit.
    std::size_t need = name.size() + (messages.empty() ? 0 : messages.size() - 1);
    for (const std::string& m : messages) need += m.size();
    for (std::string_view u : user) need += u.size();
    for (const auto& f : input.field) need += f ? f->size() : 0;
    constexpr std::size_t kTextBlock = std::size_t{1} << 20;
    if (textBlocks_.empty() || textBlocks_.back().size() + need > textBlocks_.back().capacity()) {
        if (!textBlocks_.empty()) textBlocks_.back().shrink_to_fit();
        textBlocks_.emplace_back();
        textBlocks_.back().reserve(std::max(kTextBlock, need));
    }
    std::string& texts = textBlocks_.back();
    const std::size_t start = texts.size();
    rowBlock_.push_back(static_cast<std::uint32_t>(textBlocks_.size() - 1));
    rowStart_.push_back(static_cast<std::uint32_t>(start));
    auto put = [&](std::string_view t) {
        texts.append(t.data(), t.size());
        textEnd_.push_back(static_cast<std::uint32_t>(texts.size() - start));
    };
    put(name);
    for (std::size_t m = 0; m < messages.size(); ++m) {
        if (m) texts += '\0';
        texts += messages[m];
    }
    textEnd_.push_back(static_cast<std::uint32_t>(texts.size() - start));
    for (std::size_t k = 0; k < userNames_.size(); ++k) put(k < user.size() ? user[k] : std::string_view());
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < kFieldCount; ++k) {
        if (input.field[k]) mask |= 1u << k;
        put(input.field[k].value_or(std::string_view()));
    }
    fieldMask_.push_back(mask);

    for (std::size_t c = 0; c < kValueCount; ++c) {
        switch (kValueColumns[c].type) {
            case ValueType::Double: doubles_[slot_[c]].push_back(values.number[c]); break;
            case ValueType::Single:
            case ValueType::Flag: singles_[slot_[c]].push_back(static_cast<float>(values.number[c])); break;
            case ValueType::Text: {
                TextColumn& t = textColumns_[slot_[c]];
                const std::string_view v = values.text[c];
                if (!v.data()) {
                    t.code.push_back(0);
                    break;
                }
                auto it = t.index.find(v);
                if (it == t.index.end()) {
                    it = t.index.emplace(std::string(v), static_cast<std::uint32_t>(t.texts.size())).first;
                    t.texts.emplace_back(v);
                }
                t.code.push_back(it->second + 1);
                break;
            }
        }
    }
}

void ValuesTable::shrink() {
    rows_.shrink();
    outcome_.shrink();
    setting_.shrink();
    fieldMask_.shrink();
    messageCount_.shrink();
    if (!textBlocks_.empty()) textBlocks_.back().shrink_to_fit();
    textBlocks_.shrink_to_fit();
    rowBlock_.shrink();
    rowStart_.shrink();
    textEnd_.shrink();
    for (auto& d : doubles_) d.shrink();
    for (auto& s : singles_) s.shrink();
    for (auto& t : textColumns_) {
        t.code.shrink();
        t.index = {};  // only appending looks texts up
    }
}

std::string_view ValuesTable::slice(std::size_t i, std::size_t k) const {
    const std::size_t base = i * textsPerRow_;
    const std::size_t from = k == 0 ? 0 : textEnd_[base + k - 1];
    return std::string_view(textBlocks_[rowBlock_[i]]).substr(rowStart_[i] + from, textEnd_[base + k] - from);
}

std::vector<std::string> ValuesTable::messages(std::size_t i) const {
    std::vector<std::string> out;
    const std::uint32_t n = messageCount_[i];
    if (n == 0) return out;
    std::string_view block = slice(i, 1);
    for (std::uint32_t m = 0; m < n; ++m) {
        const std::size_t cut = m + 1 < n ? block.find('\0') : block.size();
        out.emplace_back(block.substr(0, cut));
        block.remove_prefix(std::min(block.size(), cut + 1));
    }
    return out;
}

double ValuesTable::number(std::size_t i, std::size_t column) const {
    switch (kValueColumns[column].type) {
        case ValueType::Double: return doubles_[slot_[column]][i];
        case ValueType::Single:
        case ValueType::Flag: return static_cast<double>(singles_[slot_[column]][i]);
        case ValueType::Text: break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

std::string_view ValuesTable::text(std::size_t i, std::size_t column) const {
    if (kValueColumns[column].type != ValueType::Text) return {};
    const TextColumn& t = textColumns_[slot_[column]];
    const std::uint32_t code = t.code[i];
    return code == 0 ? std::string_view() : std::string_view(t.texts[code - 1]);
}

void ValuesTable::record(std::size_t i, ValuesRecord& out) const {
    for (std::size_t c = 0; c < kValueCount; ++c) {
        out.number[c] = number(i, c);
        out.text[c] = text(i, c);
    }
}

std::optional<std::array<double, 2>> ValuesTable::tasPoint(std::size_t i) const {
    const double x = number(i, static_cast<std::size_t>(V::TasSilica));
    const double y = number(i, static_cast<std::size_t>(V::TasAlkali));
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return std::array<double, 2>{x, y};
}

std::array<std::optional<std::string_view>, kFieldCount> ValuesTable::fields(std::size_t i) const {
    std::array<std::optional<std::string_view>, kFieldCount> out;
    for (std::size_t k = 0; k < kFieldCount; ++k)
        if (fieldMask_[i] & (1u << k)) out[k] = slice(i, 2 + userNames_.size() + k);
    return out;
}

std::optional<Setting> ValuesTable::setting(std::size_t i) const {
    if (setting_[i] == 0) return std::nullopt;
    return setting_[i] == 1 ? Setting::Plutonic : Setting::Volcanic;
}

}  // namespace velmora
