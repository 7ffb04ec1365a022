#pragma once

// The client's message texts for a fuzz target whose code formats them: read
// from the source's table (first text column) and handed over as the crash
// reporter hands them, so that a text is formatted with its own placeholders
// and a real warning stands out.
#include "buildpaths.h"
#include <core/s3messagedictionary.h>

#include <QFile>
#include <QHash>

#include <cstdlib>

inline void fuzzLoadMessageTexts()
{
    static const bool loaded = [] {
        QFile table(sourcePath("data/messages/messages.tsv"));
        if (!table.open(QIODevice::ReadOnly))
            std::abort();
        QHash<int, s3String> texts;
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> columns = line.split('\t');
            bool ok = false;
            const int number = columns.value(0).toInt(&ok);
            if (!ok || columns.size() < 3)
                continue;
            QString text;
            const QString raw = QString::fromUtf8(columns.at(2));
            for (int i = 0; i < raw.size(); ++i) {
                if (raw.at(i) != QLatin1Char('\\') || i + 1 == raw.size()) {
                    text += raw.at(i);
                    continue;
                }
                const QChar next = raw.at(++i);
                text += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t')
                                                                                          : next;
            }
            texts.insert(number, s3String(text));
        }
        s3SetHandedOverMessageTexts(texts);
        return true;
    }();
    (void)loaded;
}
