#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace platform {

// Replaces a file by new contents so that it holds either all of the old
// contents or all of the new, whatever fails: the bytes go to a temporary
// file beside it (`path` + ".XXXXXX"), unbuffered, every call checked (the
// creation, each write, the sync to the disk, the close), and only a whole,
// synced copy of the right size is renamed over the old file.
//
// QSaveFile is not used: Qt 6.4's buffers the write, and when the disk is
// full the real write fails inside commit(), which still renames the empty
// file over the old one and answers true.
//
// False with the reason (the failing step and the system's words) in
// `error`; the temporary file is then gone and the old file untouched.
//
// Each write first removes what earlier writes of `path` killed before
// their rename left behind (removeStaleTemporaryFiles), so that they do
// not pile up.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// writeWholeFile for contents made a piece at a time: each piece goes to
// the temporary file as it comes (and the disk is set to work on it), so a
// large file costs neither its whole text in memory nor a long wait at the
// end. Nothing replaces the file but commit(); a writer that goes without
// it leaves the old file and removes its copy.
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString &path);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // False from the first failure on; commit() then tells it.
    bool append(QByteArrayView bytes);
    // Replaces the file by what was appended: false with the reason in
    // `error` when that, or anything before, failed. Once only.
    bool commit(QString *error = nullptr);

private:
    bool abandon(const QString &what, int reason);
    void unlock();
    bool failure(QString *error) const; // false, with the first failure in `error`

    QString m_path;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    int m_lockFd = -1;
    qsizetype m_size = 0;
    qsizetype m_notWrittenBack = 0;
    bool m_writeStepAsked = false;
    QString m_error;
};

// Removes the temporary files that a write killed before its rename left
// beside `path`: regular files of this user named `path` + "." + six
// letters or digits, in that folder, that no live write holds. Links,
// folders, other users' files and other files' copies stay.
void removeStaleTemporaryFiles(const QString &path);

// The steps of writeWholeFile, for tests that make one of them fail as a
// full or read-only disk would.
enum class WriteStep
{
    Create,
    Write,
    Sync,
    Close,
    Rename,
};
// While set, `fault` is asked before each step; an errno it answers (not
// 0) makes that step fail with it. A failing Write step first writes part
// of the bytes, as a disk that fills up mid-write does. Pass nothing to
// remove it.
void setWriteFaultForTesting(std::function<int(WriteStep)> fault);

} // namespace platform
