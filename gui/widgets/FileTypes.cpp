/*
 * Turns the core's table of library formats into the texts Qt's file dialogs use, and a chosen
 * text back into its format. The way back goes by position, so FormatTypes() must list the formats
 * in the table's order.
 */
#include "gui/widgets/FileTypes.h"

#include "core/library/LibraryFormat.h"

namespace varnock {

QString LibraryFilesType() {
    QStringList patterns;
    for (const LibraryFormat& format : LibraryFormats()) {
        patterns << QStringLiteral("*") + QString::fromLatin1(format.extension);
    }
    return QStringLiteral("Library files (%1)").arg(patterns.join(' '));
}

QStringList FormatTypes(bool brief) {
    QStringList types;
    for (const LibraryFormat& format : LibraryFormats()) {
        types << QString::fromLatin1(brief ? format.brief : format.filter);
    }
    return types;
}

QString FormatType(LibraryFileType type) {
    return QString::fromLatin1(FormatOf(type).filter);
}

LibraryFileType TypeOfFormatType(const QString& fileType) {
    // Only the full texts are searched, so a brief one is not found. indexOf then gives -1, which
    // max raises to 0.
    const int index = static_cast<int>(FormatTypes().indexOf(fileType));
    return LibraryFormats()[static_cast<std::size_t>(std::max(index, 0))].type;
}

QString UntitledName(LibraryFileType type) {
    return QStringLiteral("untitled") + QString::fromLatin1(FormatOf(type).extension);
}

} // namespace varnock
