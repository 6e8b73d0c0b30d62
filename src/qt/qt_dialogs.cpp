#include "qt/qt_dialogs.h"

#include "qt/captions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace tarem::qt {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// The folder a dialog opens in: the one asked for, unless the user cannot write into it, as
// into the program's own folder once installed (/usr/bin); the user's home folder then, so
// that a file saved where the dialog opened can be written.
QString startFolder(const QString& dir) {
    if (dir.isEmpty()) {
        return dir;
    }
    const QFileInfo folder(dir);
    return folder.isDir() && folder.isWritable() ? dir : QDir::homePath();
}

// The initial folder with the preset file name, as QFileDialog takes them.
QString startPath(const ui::FileDialogRequest& request) {
    const QString dir = startFolder(fromUtf8(request.initialDir));
    const QString name = fromUtf8(request.fileName);
    if (dir.isEmpty()) {
        return name;
    }
    return name.isEmpty() ? dir : QDir(dir).filePath(name);
}

std::optional<std::string> chosen(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

} // namespace

bool QtDialogs::askYesNo(const std::string& text) {
    const auto answer =
        QMessageBox::warning(parent_, QStringLiteral("Предупреждение"), fromUtf8(text),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer == QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::openFile(const ui::FileDialogRequest& request) {
    const QString filter = fromUtf8(QtFileFilter(request.filter));
    QString selected = fromUtf8(QtFilterAt(QtFileFilter(request.filter), request.filterIndex));
    return chosen(QFileDialog::getOpenFileName(parent_, fromUtf8(request.title), startPath(request),
                                               filter, &selected));
}

std::optional<std::string> QtDialogs::saveFile(const ui::FileDialogRequest& request) {
    const QString filter = fromUtf8(QtFileFilter(request.filter));
    QString selected = fromUtf8(QtFilterAt(QtFileFilter(request.filter), request.filterIndex));
    const QFileDialog::Options options =
        request.overwritePrompt ? QFileDialog::Options{} : QFileDialog::DontConfirmOverwrite;
    return chosen(QFileDialog::getSaveFileName(parent_, fromUtf8(request.title), startPath(request),
                                               filter, &selected, options));
}

} // namespace tarem::qt
