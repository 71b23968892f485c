#include "platform/text/LineBreak.h"

#include <algorithm>
#include <cstdint>

namespace brisklet {

namespace {

// The code points of a UTF-8 text with where each begins; a broken byte counts as one.
struct CodePoint {
    char32_t value;
    std::size_t at;
};

std::vector<CodePoint> codePoints(std::string_view s) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
        char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
        std::size_t n = 1;
        for (; n < length && i + n < s.size(); ++n)
            value = (value << 6) | (static_cast<unsigned char>(s[i + n]) & 0x3F);
        out.push_back({value, i});
        i += n;
    }
    return out;
}

bool among(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Characters a line never starts with: closing punctuation, small kana, iteration marks.
bool closes(char32_t c) {
    return among(c,
                 U",.:;!?)]}%"
                 U"、。，．：；！？）］｝」』】〕〉》〗〙〛”’…‥・ー々〻〜～"
                 U"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ");
}

// Characters a line never ends with: opening punctuation.
bool opens(char32_t c) { return among(c, U"([{（［｛「『【〔〈《〖〘〚“‘"); }

// Chinese, Japanese and Korean characters: a line may break before and after each.
bool ideographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF60) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

bool letter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c < 0x2000);
}

// Whether a line may break between b and c, with a before them (0 at the start).
bool breakBetween(char32_t a, char32_t b, char32_t c) {
    if (isSpace(c)) return false;  // spaces stay with the line they end
    if (isSpace(b) || b == 0x3000) return true;
    if (closes(c) || opens(b)) return false;
    if (b == U'—' || c == U'—' || b == U'–') return true;
    if ((b == U'-' || b == U'/') && letter(a) && letter(c)) return true;
    return ideographic(b) || ideographic(c);
}

std::string trimmed(std::string_view line) {
    while (!line.empty() && isSpace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    if (line.ends_with("\u3000")) return trimmed(line.substr(0, line.size() - 3));
    return std::string(line);
}

void breakParagraph(std::string_view text, float wrapWidth, const LineWidth& width,
                    std::vector<std::string>& lines) {
    if (wrapWidth <= 0) {
        lines.push_back(trimmed(text));
        return;
    }
    const std::vector<CodePoint> points = codePoints(text);
    std::size_t lineStart = 0, fitted = 0;  // the line so far ends at `fitted`
    for (std::size_t i = 1; i <= points.size(); ++i) {
        const bool end = i == points.size();
        if (!end &&
            !breakBetween(i > 1 ? points[i - 2].value : 0, points[i - 1].value, points[i].value))
            continue;
        const std::size_t at = end ? text.size() : points[i].at;
        if (fitted > lineStart &&
            width(trimmed(text.substr(lineStart, at - lineStart))) > wrapWidth) {
            lines.push_back(trimmed(text.substr(lineStart, fitted - lineStart)));
            lineStart = fitted;
        }
        fitted = at;
    }
    lines.push_back(trimmed(text.substr(lineStart)));
}

}  // namespace

std::vector<std::string> breakLines(std::string_view utf8, float wrapWidth,
                                    const LineWidth& width) {
    std::string text(utf8);
    std::erase(text, '\r');
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        breakParagraph(std::string_view(text).substr(start, end - start), wrapWidth, width, lines);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace brisklet
