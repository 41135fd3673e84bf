#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace varnock {

// One prepared statement. Every value goes in through a Bind, so no text
// from a file or a user ever becomes part of the SQL.
class SqliteStatement {
  public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // False when the SQL did not compile (the database's error says why).
    bool Valid() const { return statement_ != nullptr; }

    // Parameters count from 1.
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& BindText(int index, std::string_view text);
    SqliteStatement& BindBlob(int index, std::span<const std::uint8_t> bytes);

    // True while a row is there; false at the end. Result() tells whether the
    // end was an error.
    bool Step();
    int Result() const { return result_; }
    // Runs a statement that returns no rows; false on an error.
    bool Run();
    // Ready to run again with new values.
    void Reset();

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::span<const std::uint8_t> Blob(int column) const;

  private:
    sqlite3_stmt* statement_ = nullptr;
    int result_ = 0;
};

} // namespace varnock
