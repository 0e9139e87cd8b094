#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

/// Run-on sentences of `words` words each, every word glued to a bracket, dash, slash or quote:
/// within the grammar checker's word limit, yet they do not parse, and looking for the words to
/// leave unlinked in one of them takes a parser minutes and hundreds of megabytes. The same
/// text on every call.
inline QString runOnSentences(int sentences, int words = 40)
{
    static const QStringList vocabulary = QStringLiteral(
        "the of and to in is was for on that with as by at from it be this are or his an which had not but have "
        "they you were their one all we can her has there been if more when will would who so no up out said what "
        "its about than into them only other some time could these two may then do first any my now such like our")
                                              .split(u' ');
    static const QStringList glue
        = { QStringLiteral(","), QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("/"), QStringLiteral("-"),
              QStringLiteral("("), QStringLiteral(")"), QStringLiteral("'s"), QStringLiteral("\"") };
    std::uint32_t seed = 20240601;
    auto next = [&seed](qsizetype bound) {
        seed = seed * 1664525u + 1013904223u;
        return qsizetype((seed >> 8) % std::uint32_t(bound));
    };
    QString text;
    for (int s = 0; s < sentences; ++s) {
        QStringList sentence;
        for (int w = 0; w + 1 < words; ++w)
            sentence.append(vocabulary.at(next(vocabulary.size())) + glue.at(next(glue.size())));
        QString line = sentence.join(u' ');
        line[0] = line[0].toUpper();
        text += line + QStringLiteral(" end. ");
    }
    return text;
}
