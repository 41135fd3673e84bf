#pragma once

#include <QLabel>

#include <cstdint>
#include <string>

#include "core/tone/ToneParameterTable.h"

namespace varnock {

// A text bound to one byte of SynthMemory. It keeps no copy of the value:
// every Refresh formats the byte anew, and it never sends anything.
class ValueStatic : public QLabel {
    Q_OBJECT

  public:
    ValueStatic(QWidget* parent, int id, const char* initialText = "");

    void Refresh();
    // Points the text at another byte and shows it.
    virtual void SetByte(const std::uint8_t* newByte);

  protected:
    virtual std::string Format(std::uint8_t b) const = 0;
    // Re-points without showing, for owners that refresh later.
    void Bind(const std::uint8_t* newByte) { byte_ = newByte; }

  private:
    const std::uint8_t* byte_ = nullptr;
};

class NumberStatic : public ValueStatic {
    Q_OBJECT

  public:
    NumberStatic(QWidget* parent, int id, int offset, const char* initialText = "");

  protected:
    std::string Format(std::uint8_t b) const override;
    int offset_;
};

class NoteStatic : public ValueStatic {
    Q_OBJECT

  public:
    NoteStatic(QWidget* parent, int id, int offset, const char* initialText = "");

  protected:
    std::string Format(std::uint8_t b) const override;

  private:
    int offset_;
};

class OffOnStatic : public ValueStatic {
    Q_OBJECT

  public:
    using ValueStatic::ValueStatic;

  protected:
    std::string Format(std::uint8_t b) const override;
};

class AssignModeStatic : public ValueStatic {
    Q_OBJECT

  public:
    using ValueStatic::ValueStatic;

  protected:
    std::string Format(std::uint8_t b) const override;
};

class TuneStatic : public ValueStatic {
    Q_OBJECT

  public:
    using ValueStatic::ValueStatic;

  protected:
    std::string Format(std::uint8_t b) const override;
};

class BiasPointStatic : public ValueStatic {
    Q_OBJECT

  public:
    using ValueStatic::ValueStatic;

  protected:
    std::string Format(std::uint8_t b) const override;
};

class KeyFollowStatic : public ValueStatic {
    Q_OBJECT

  public:
    using ValueStatic::ValueStatic;

  protected:
    std::string Format(std::uint8_t b) const override;
};

// The tone editor's slider displays, whose kind follows the parameter the
// user picked. SetFormat does not refresh: the caller does once it has
// re-pointed everything.
class KindStatic : public NumberStatic {
    Q_OBJECT

  public:
    KindStatic(QWidget* parent, int id, const char* initialText = "");

    void SetFormat(DisplayKind newKind, const std::uint8_t* newByte, int newOffset);

  protected:
    std::string Format(std::uint8_t b) const override;

  private:
    DisplayKind kind_ = DisplayKind::Number;
};

// The displays the System, Patch and Timbre windows build from their tables.
enum class ValueText { Number, Note, OffOn, AssignMode };
// offset is used by Number and Note only.
ValueStatic* MakeValueStatic(QWidget* parent, ValueText kind, int id, int offset,
                             const char* initialText);

} // namespace varnock
