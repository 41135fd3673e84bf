// Build-time tool: writes the logo at the sizes the hicolor icon theme wants.
//   varnock-icon-sizes LOGO OUTPUT_DIR SIZE...
// Each size goes to OUTPUT_DIR/SIZExSIZE/apps/varnock.png.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

// Scales each icon from the full logo rather than from the one before, and stops at the first
// failure, leaving the icons already written.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LOGO OUTPUT_DIR SIZE...\n", argv[0]);
        return EXIT_FAILURE;
    }
    const QImage logo(QString::fromLocal8Bit(argv[1]));
    if (logo.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return EXIT_FAILURE;
    }
    const QDir output(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // Both %1 marks are replaced by the one argument: 48 gives "48x48/apps".
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        // Keeping the aspect ratio means only a square logo fills the square: 200x100 at size 48
        // becomes 48x24. The format keeps an alpha channel.
        const QImage icon = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
        if (!output.mkpath(dir) || !icon.save(output.filePath(dir + "/varnock.png"))) {
            std::fprintf(stderr, "%s: cannot write the %d pixel icon\n", argv[0], size);
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
