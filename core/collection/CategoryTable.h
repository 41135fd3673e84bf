#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnock {

// What a sound is, as a bit of a record's categories.
enum class Category : int {
    Piano,
    EPiano,
    Organ,
    Strings,
    Brass,
    Winds,
    Bass,
    Guitar,
    Bell,
    Pad,
    Lead,
    Synth,
    Voice,
    Drums,
    Effects,
};
constexpr int kCategoryCount = 15;
using CategorySet = std::uint32_t;

constexpr CategorySet CategoryBit(Category category) {
    return CategorySet{1} << static_cast<int>(category);
}

// "piano", "e-piano", ..., "drums", "effects": the words the command line,
// the window and the word table use.
std::string_view CategoryWord(Category category);
// The category a word names ("percussion" names drums too), or false.
bool CategoryFromWord(std::string_view word, Category& category);
// The words of a set, comma-separated, in the order above.
std::string CategoryText(CategorySet set);

// Words that tell a sound's category from its name: "pno" for piano, "e piano"
// for e-piano. A word matches at the start of a word of the name, in any
// case, punctuation read as a space; a longer word that matches takes its
// words of the name from the shorter ones, so "E.Piano" is an e-piano and
// not a piano as well. The user adds words in a file of lines
// "WORDS = CATEGORY"; '#' begins a comment.
class CategoryTable {
  public:
    // The built-in words.
    CategoryTable();

    // Adds the words of the file at path, if there is one. Each line that
    // cannot be read is named in Problems() and left out.
    void AddFile(const std::string& path);
    void AddLines(std::string_view text, const std::string& source);
    const std::vector<std::string>& Problems() const { return problems_; }

    CategorySet Categorize(std::string_view name) const;
    // Tells a table with other words from this one.
    std::uint64_t Digest() const;

  private:
    void Add(const std::string& words, Category category);

    // Longest first, so the longer words claim their part of a name first.
    std::vector<std::pair<std::vector<std::string>, Category>> words_;
    std::vector<std::string> problems_;
};

} // namespace varnock
