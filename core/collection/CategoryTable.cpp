/*
 * Finds what kinds of sound a name suggests by comparing its words with a table of known words,
 * and converts categories to and from their text. The constructor and the user's file both go
 * through Add, which splits an entry as Categorize later splits a name, so the two sides can be
 * compared word by word. Add also keeps the table sorted by number of words, and Categorize relies
 * on that order when entries compete for the same part of a name. Digest sums up the table's
 * contents, which lets CollectionIndex notice that stored categories were found with other words.
 */
#include "core/collection/CategoryTable.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/collection/Fingerprint.h"

namespace varnock {
namespace {

// Indexed by the value of Category, so the order here must be that of the enum: CategoryWord and
// CategoryFromWord both convert by position alone.
constexpr std::array<std::string_view, kCategoryCount> kWords{
    "piano", "e-piano", "organ", "strings", "brass", "winds", "bass",    "guitar",
    "bell",  "pad",     "lead",  "synth",   "voice", "drums", "effects",
};

struct BuiltIn {
    Category category;
    std::string_view words; // separated by '|'
};

// Words and short forms as names on these instruments use them.
constexpr BuiltIn kBuiltIn[] = {
    {Category::Piano, "piano|pno|pian|grand|upright|honky"},
    {Category::EPiano, "e piano|epiano|e pno|epno|ep|el piano|elec piano|electric piano|"
                       "e grand|clavi|clav"},
    {Category::Organ, "organ|org|orgn|pipe|church|combo|drawbar"},
    {Category::Strings, "strings|string|str|strg|violin|vln|viola|cello|ensemble|ens|pizz|"
                        "orchestra|orch|harp"},
    {Category::Brass, "brass|brs|trumpet|trp|tpt|horn|hrn|trombone|trb|tuba"},
    {Category::Winds, "flute|flt|oboe|clarinet|clar|bassoon|sax|saxophone|recorder|pan flute|"
                      "panflute|shakuhachi|wind|winds|whistle|piccolo"},
    {Category::Bass, "bass|bs|fretless|slap|sub bass|contrabass"},
    {Category::Guitar, "guitar|gtr|gt|guit|nylon|steel gt|jazz gt|dist|overdrive|banjo|"
                       "mandolin|sitar|harmonics"},
    {Category::Bell, "bell|bells|chime|chimes|glock|glockenspiel|celesta|vibe|vibes|"
                     "vibraphone|marimba|xylo|xylophone|mallet|kalimba"},
    {Category::Pad, "pad|pads|sweep|atmos|atmosphere|space|warmth|halo"},
    {Category::Lead, "lead|ld|solo"},
    {Category::Synth, "synth|syn|saw|square|analog|poly|pulse|sync|fantasia|fanta"},
    {Category::Voice, "voice|voices|vox|choir|aah|ooh|vocal|chorus voice"},
    {Category::Drums, "drum|drums|kit|perc|percussion|snare|kick|tom|toms|cymbal|hihat|"
                      "timpani|conga|bongo|tabla|clap|rim"},
    {Category::Effects, "fx|sfx|effect|effects|noise|rain|thunder|laser|bird|birds|"
                        "helicopter|explosion|wave|waves|storm"},
};

// Lower case; anything not a letter or digit splits words, and so does a
// capital after a small letter ("SoftPiano").
std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool afterSmall = false;
    for (char c : text) {
        const bool small = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool capital = c >= 'A' && c <= 'Z';
        // Only a capital right after a small letter or digit splits, so "Pad2Bass" gives "pad2"
        // and "bass", while "EPiano" stays one word, "epiano".
        if (capital && afterSmall && !word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no specified content, so it is cleared before the next word
            // is collected.
            word.clear();
        }
        afterSmall = small;
        if (capital) {
            word += static_cast<char>(c - 'A' + 'a');
        } else if (small) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// A table word matches a word of the name that is the same, or begins with
// it when it is not a short form of two letters ("ep" in "ep2", not in
// "epic"); one of five letters or more also inside a word ("softpiano").
bool Matches(const std::string& word, const std::string& table, bool last) {
    if (word == table) {
        return true;
    }
    // Words before the last of an entry must be equal: "pan flute" does not match "panic flute",
    // but does match "pan flutes".
    if (!last) {
        return false;
    }
    if (word.starts_with(table)) {
        // The words hold only small letters and digits, so a character up to '9' is a digit.
        return table.size() >= 3 ||
               std::all_of(word.begin() + static_cast<std::ptrdiff_t>(table.size()), word.end(),
                           [](char c) { return c <= '9'; });
    }
    // Shorter words are not looked for inside others: "bass" is not found in "contrabass", which
    // therefore needs its own entry.
    return table.size() >= 5 && word.find(table) != std::string::npos;
}

std::string Trimmed(std::string_view text) {
    // The carriage return counts as blank, so files with CRLF line ends read the same. The check
    // below is needed because substr throws when it starts at npos.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

} // namespace

std::string_view CategoryWord(Category category) {
    return kWords[static_cast<std::size_t>(category)];
}

// The word must match exactly, in small letters; category is left unchanged when the result is
// false.
bool CategoryFromWord(std::string_view word, Category& category) {
    if (word == "percussion") {
        category = Category::Drums;
        return true;
    }
    const auto found = std::find(kWords.begin(), kWords.end(), word);
    if (found == kWords.end()) {
        return false;
    }
    category = static_cast<Category>(found - kWords.begin());
    return true;
}

std::string CategoryText(CategorySet set) {
    std::string text;
    for (int i = 0; i < kCategoryCount; ++i) {
        if (set & CategoryBit(static_cast<Category>(i))) {
            text += (text.empty() ? "" : ",") + std::string(kWords[static_cast<std::size_t>(i)]);
        }
    }
    return text;
}

CategoryTable::CategoryTable() {
    for (const BuiltIn& entry : kBuiltIn) {
        std::string_view words = entry.words;
        while (!words.empty()) {
            // The last word has no bar after it, so both cuts are limited to what remains: for
            // "solo" bar is 4, and 4 rather than 5 characters are removed, leaving nothing.
            const std::size_t bar = std::min(words.find('|'), words.size());
            Add(std::string(words.substr(0, bar)), entry.category);
            words.remove_prefix(std::min(bar + 1, words.size()));
        }
    }
}

void CategoryTable::Add(const std::string& words, Category category) {
    std::vector<std::string> split = SplitWords(words);
    // Goes in after the entries with as many words or more. Among entries of equal length the
    // earlier one is tried first, so built-in words come before the user's.
    const auto at = std::find_if(words_.begin(), words_.end(), [&](const auto& entry) {
        return entry.first.size() < split.size();
    });
    words_.insert(at, {std::move(split), category});
}

// A file that cannot be opened adds nothing and is not reported as a problem.
void CategoryTable::AddFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    AddLines(text.str(), path);
}

void CategoryTable::AddLines(std::string_view text, const std::string& source) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // Blank and comment lines are counted too, so that a reported number is the line's place
        // in the file.
        ++number;
        line = line.substr(0, std::min(line.find('#'), line.size()));
        if (Trimmed(line).empty()) {
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string words = Trimmed(line.substr(0, std::min(equals, line.size())));
        const std::string word =
            equals == std::string_view::npos ? "" : Trimmed(line.substr(equals + 1));
        Category category{};
        std::string problem;
        if (equals == std::string_view::npos) {
            problem = "no '=' between the words and the category";
        } else if (SplitWords(words).empty()) {
            // An entry without words would match every name, since Categorize would have nothing
            // to compare.
            problem = "no words before '='";
        } else if (!CategoryFromWord(word, category)) {
            problem = "'" + word + "' is not a category";
        }
        if (!problem.empty()) {
            problems_.push_back(source + ":" + std::to_string(number) + ": " + problem +
                                "; the line is left out");
            continue;
        }
        Add(words, category);
    }
}

CategorySet CategoryTable::Categorize(std::string_view name) const {
    const std::vector<std::string> words = SplitWords(name);
    // Marks the words of the name already claimed by an entry; a claimed word cannot match again.
    std::vector<bool> taken(words.size(), false);
    CategorySet set = 0;
    for (const auto& [table, category] : words_) {
        // Written as a sum because the sizes are unsigned: a subtraction would wrap around when
        // the entry has more words than the name.
        for (std::size_t at = 0; at + table.size() <= words.size(); ++at) {
            bool matches = true;
            for (std::size_t k = 0; k < table.size() && matches; ++k) {
                // For "E.Piano 2" the words are "e", "piano" and "2". The entry "e piano" claims
                // the first two, so "piano" later finds its word taken and only EPiano is set.
                matches = !taken[at + k] && Matches(words[at + k], table[k], k + 1 == table.size());
            }
            if (matches) {
                set |= CategoryBit(category);
                std::fill(taken.begin() + static_cast<std::ptrdiff_t>(at),
                          taken.begin() + static_cast<std::ptrdiff_t>(at + table.size()), true);
            }
        }
    }
    return set;
}

// Covers the words, their order and the numbers of the categories, but not the matching rules:
// after a change to Matches alone the digest stays equal, and RefreshCategories keeps the
// categories already stored.
std::uint64_t CategoryTable::Digest() const {
    std::string all;
    for (const auto& [table, category] : words_) {
        for (const std::string& word : table) {
            all += word + ' ';
        }
        all += std::to_string(static_cast<int>(category)) + '\n';
    }
    return Fingerprint(std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size()));
}

} // namespace varnock
