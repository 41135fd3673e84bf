/*
 * Wraps a SQLite statement from prepare to finalize, with one owner at a time. Values are bound
 * first, then Step fetches rows whose columns are read before the next Step or Reset. Each step's
 * code stays in result_, where Run and Result find it.
 */
#include "core/collection/SqliteStatement.h"

#include <sqlite3.h>
#include <utility>

namespace varnock {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
    // The length is passed, so the SQL needs no terminating zero. On failure SQLite leaves the
    // statement null, which Valid tests.
    result_ =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
}

SqliteStatement::~SqliteStatement() {
    // Finalizing null does nothing, so default-constructed and moved-from objects need no check.
    sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), result_(other.result_) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
        result_ = other.result_;
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::BindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go before
    // Step.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::span<const std::uint8_t> bytes) {
    // A zero-length blob needs a non-null pointer, or it binds as NULL.
    static const std::uint8_t kNothing = 0;
    sqlite3_bind_blob(statement_, index, bytes.empty() ? &kNothing : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

bool SqliteStatement::Step() {
    result_ = sqlite3_step(statement_);
    return result_ == SQLITE_ROW;
}

bool SqliteStatement::Run() {
    Step();
    // Judged before Reset, which leaves result_ alone, so Result still gives the step's code
    // afterwards.
    const bool done = result_ == SQLITE_DONE || result_ == SQLITE_ROW;
    Reset();
    return done;
}

void SqliteStatement::Reset() {
    sqlite3_reset(statement_);
    // sqlite3_reset keeps the bound values; clearing them makes a parameter not bound again NULL
    // instead of its old value.
    sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    // NULL becomes an empty string, and the byte count keeps text with embedded zeros whole.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

// The span points into SQLite's memory; copy it before the next Step, Reset or the statement's
// end.
std::span<const std::uint8_t> SqliteStatement::Blob(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

} // namespace varnock
