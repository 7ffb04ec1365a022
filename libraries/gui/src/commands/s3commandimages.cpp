#include "commands/s3commandimages.h"

#include <core/s3messagedictionary.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>

#include <QRegularExpression>

#include <algorithm>

namespace {

// "Xmsg(n)" becomes the message's text, or with the base language "(text)".
bool expandMarkers(s3String& word, bool currentLanguage)
{
    static const QRegularExpression marker(QStringLiteral("Xmsg\\((\\d+)\\)"));
    bool replaced = false;
    QRegularExpressionMatch m;
    int from = 0;
    while ((m = marker.match(word, from)).hasMatch()) {
        const int number = m.captured(1).toInt();
        const s3String text = currentLanguage ? s3GetMessageText(number)
                                              : s3Literal("(%1)").arg(s3GetMessageTextInColumn(number, 0));
        word.replace(m.capturedStart(), m.capturedLength(), text);
        from = m.capturedStart() + text.size();
        replaced = true;
    }
    return replaced;
}

} // namespace

void s3CommandImageRules::load(const s3String& userSettingsName)
{
    for (int scope : {3, 2}) {
        QStringList groups{QStringLiteral("commandImages")};
        if (scope == 2 && !userSettingsName.isEmpty())
            groups << QStringLiteral("commandImages.") + userSettingsName;
        for (const QString& group : groups) {
            s3Settings settings(scope, group);
            for (const QString& key : settings.childKeys()) {
                const s3String image = settings.read(key, s3String());
                if (add(key, image, true))
                    add(key, image, false);
            }
        }
    }
    sort();
}

bool s3CommandImageRules::add(const s3String& key, const s3String& image, bool currentLanguage)
{
    static const QRegularExpression head(QStringLiteral("^P[1-9] "));
    if (!head.match(key).hasMatch()) {
        s3TestausProxy::instance()->write(
            s3Literal("commandOverviewEventModel::addCommandImageInfo() ignored (invalid priority), pattern=%1").arg(key));
        return false;
    }
    s3CommandImageRule rule;
    rule.priority = key.at(1).digitValue();
    rule.image = image;
    bool replaced = false;
    for (const QString& part : key.mid(3).split(QStringLiteral("&&"))) {
        s3String word = part;
        word.trimBlanks();
        if (word.isEmpty())
            continue;
        if (word.startsWith(QLatin1String("^*")))
            word.remove(1, 1);
        replaced = expandMarkers(word, currentLanguage) || replaced;
        rule.words << word.toCaseFolded();
    }
    if (!rule.words.isEmpty()) {
        for (int i = 0; i < m_rules.size(); ++i) {
            if (m_rules[i].priority == rule.priority && m_rules[i].words == rule.words) {
                m_rules.remove(i);
                break;
            }
        }
        m_rules.prepend(rule);
    }
    return replaced;
}

void s3CommandImageRules::sort()
{
    std::stable_sort(m_rules.begin(), m_rules.end(),
                     [](const s3CommandImageRule& a, const s3CommandImageRule& b) { return a.priority > b.priority; });
}

s3String s3CommandImageRules::imageFor(const s3String& command) const
{
    if (command.isEmpty())
        return s3String();
    s3TestausProxy* proxy = s3TestausProxy::instance();
    // Without rules only the trace line needs the command taken apart.
    if (m_rules.isEmpty() && !proxy->isActive())
        return s3String();
    s3String c = command;
    const int question = c.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        s3String behind = c.mid(question + 1);
        while (behind.startsWith(QLatin1Char(' ')))
            behind.remove(0, 1);
        // A search parameter (" ?" and a word or "[") is not part of the command.
        if (!behind.isEmpty() && (behind.at(0) == QLatin1Char('[') || behind.at(0).isLetter())) {
            c = c.left(qMax(0, question - 1));
            c.trimBlanks();
        }
    }
    const bool star = c.startsWith(QLatin1Char('*'));
    const QString key = c.toCaseFolded();
    static const QString all = QStringLiteral("ALLCMDS").toCaseFolded();
    for (const s3CommandImageRule& rule : m_rules) {
        bool matches = true;
        for (const QString& word : rule.words) {
            if (word == all)
                continue;
            if (word.startsWith(QLatin1Char('^'))) {
                QString bare = word;
                while (bare.startsWith(QLatin1Char('^')))
                    bare.remove(0, 1);
                matches = key.midRef(star ? 1 : 0).startsWith(bare);
            } else {
                matches = key.contains(word);
            }
            if (!matches)
                break;
        }
        if (matches)
            return rule.image;
    }
    // Every command no rule matches comes here: the line is only composed
    // when it goes somewhere.
    if (proxy->isActive())
        proxy->write(s3Literal("commandOverviewEventModel::commandImageInfo() kein Pattern passt auf dieses Kommando, "
                               "command=%1 commandWithoutCommandParameterCaseFolded=%2")
                         .arg(command, key));
    return s3String();
}
