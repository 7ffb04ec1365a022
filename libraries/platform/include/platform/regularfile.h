#pragma once

// Reading a file that another program, a job or a server names: only a
// regular file is read, and never more than a bound. The path is looked at
// first (links followed), so that a FIFO, a device or a folder is never
// opened; the file is then opened without waiting (should it have become a
// FIFO meanwhile) and without becoming anyone's terminal, and looked at again
// through the descriptor, so that the file checked is the file read.
#include <QByteArray>
#include <QString>

// Why a file is not taken; None when it is.
enum class FileRefusal { None,
                         Missing,
                         NoAccess,
                         Folder,
                         NotRegular,
                         TooLarge,
                         Unreadable };

// What a file longer than the bound gives: its first bytes (Head), or a
// refusal (Whole).
enum class FileBound { Head,
                       Whole };

// The file as it is, looked at without opening it: None for a regular file
// of at most maxBytes.
FileRefusal regularFileProblem(const QString& path, qint64 maxBytes);

// Opens a regular file of at most maxBytes for reading: the descriptor
// (closed on exec), or -1 with why in `refusal`.
int openRegularFile(const QString& path, qint64 maxBytes, FileRefusal* refusal);

// Reads a regular file into `data`. Head: its first `bound` bytes, or all of
// a shorter one. Whole: all of it, refused (TooLarge) when it holds more than
// `bound` bytes, also when it grows past them as it is read.
FileRefusal readRegularFile(const QString& path, FileBound mode, qint64 bound, QByteArray* data);

// Why a file is refused, in the words of every reader: "File does not exist",
// "Can't read file", "Is a folder", "Not a regular file", "File is larger
// than 16 MiB" (maxBytes in MiB where it is whole MiB, else in bytes); empty
// for None.
QString fileRefusalText(FileRefusal refusal, qint64 maxBytes);
