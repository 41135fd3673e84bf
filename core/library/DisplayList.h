#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnock {

// Where a reader describes what it finds, one line per data set or text
// event, in file order. The file dialogs show these lines in a list box.
class DisplayList {
  public:
    virtual ~DisplayList() = default;
    virtual void AddLine(std::string_view line) = 0;
    // A data set's line with the same data set in the user's terms (see
    // RecordText); a list without room for the second shows the line alone.
    virtual void AddDataSet(std::string_view line, std::string_view /*record*/) { AddLine(line); }
};

// Keeps the lines, for the command line and for tests.
class StringDisplayList : public DisplayList {
  public:
    void AddLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

} // namespace varnock
