// The window's file dialogs: the folder they open in, the preset name and the filter.

#include "qt/qt_dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace tarem::qt {
namespace {

// What the dialog showed when it opened.
struct Shown {
    // The first entry of selectedFiles(), which is the folder the dialog opened in joined with the
    // preset name; empty if the dialog had no selected file, since value(0) gives an empty string
    // then.
    QString file; // the preset name in the folder the dialog opened in
    QString filter;
};

// Runs a dialog of QtDialogs, reads what it shows as soon as it is open, then cancels it.
template <class Call> Shown openAndCancel(Call call) {
    Shown shown;
    // The dialog runs its own modal event loop inside call(), so this timer fires from within that
    // loop every 10 ms and looks for the dialog once it is open.
    QTimer poll;
    const QDeadlineTimer deadline(60000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown.file = dialog->selectedFiles().value(0);
            shown.filter = dialog->selectedNameFilter();
            // Rejecting makes call() return its cancelled result, which the EXPECT_FALSE below
            // checks.
            dialog->reject();
        } else if (deadline.hasExpired()) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        }
    });
    // Started before call(), because call() does not return until the dialog is closed.
    poll.start(10);
    EXPECT_FALSE(call()) << "the dialog was cancelled";
    return shown;
}

class DialogFolderTest : public ::testing::Test {
protected:
    DialogFolderTest() {
        // home_ is built before this body runs, so its path exists; HOME is the fall-back folder
        // and is restored when the test ends.
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home_.path()));
    }
    ~DialogFolderTest() override { qputenv("HOME", oldHome_); }

    QTemporaryDir home_;
    QTemporaryDir programDir_;
    QtDialogs dialogs_;

private:
    QByteArray oldHome_;
};

TEST_F(DialogFolderTest, OpensInTheFolderAskedForUnlessItCannotBeWrittenThenInTheHomeFolder) {
    ASSERT_TRUE(home_.isValid() && programDir_.isValid());
    // Nothing ever creates "gone", so this folder does not exist.
    const QString missing = programDir_.filePath(QStringLiteral("gone"));
    const struct {
        const char* what;
        QString folder;
        bool save;
        QString expectedFolder;
    } cases[] = {
        {"save, a folder the user can write", programDir_.path(), true, programDir_.path()},
        {"open, a folder the user can write", programDir_.path(), false, programDir_.path()},
        {"save, no such folder", missing, true, home_.path()},
        {"open, no such folder", missing, false, home_.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::FileDialogRequest request;
        request.title = "Сохранить";
        request.fileName = "Archive 03.12.24.txt";
        request.filter = "hex файлы|*.hex|txt файлы|*.txt";
        // The filter is description|pattern pairs counted from 1, so 2 picks "txt файлы|*.txt",
        // which the dialog shows as "txt файлы (*.txt)".
        request.filterIndex = 2;
        request.initialDir = c.folder.toStdString();
        const Shown shown = openAndCancel(
            [&] { return c.save ? dialogs_.saveFile(request) : dialogs_.openFile(request); });
        EXPECT_EQ(
            shown.file.toStdString(),
            QDir(c.expectedFolder).filePath(QStringLiteral("Archive 03.12.24.txt")).toStdString());
        EXPECT_EQ(shown.filter.toStdString(), "txt файлы (*.txt)");
    }
}

// The program's folder when installed (/usr/bin) is one the user cannot write.
TEST_F(DialogFolderTest, AFolderTheUserCannotWriteIsLeftForTheHomeFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write into any folder";
    }
    // Read and search bits only: the folder exists but nobody but root can write into it.
    ASSERT_TRUE(QFile::setPermissions(programDir_.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                              QFile::ReadGroup | QFile::ExeGroup |
                                                              QFile::ReadOther | QFile::ExeOther));
    ui::FileDialogRequest request;
    request.fileName = "Archive.txt";
    request.filter = "txt файлы|*.txt";
    request.initialDir = programDir_.path().toStdString();
    const Shown shown = openAndCancel([&] { return dialogs_.saveFile(request); });
    EXPECT_EQ(shown.file.toStdString(),
              QDir(home_.path()).filePath(QStringLiteral("Archive.txt")).toStdString());
    // Back to owner-only rwx, the mode QTemporaryDir gives its folders.
    QFile::setPermissions(programDir_.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
} // namespace tarem::qt
