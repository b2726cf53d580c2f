#pragma once

#include "Source/statistics/QuizRecord.h"
#include "Source/statistics/StatisticsStore.h"

#include <QString>

class QTextStream;

// The quizzes and their questions as CSV (RFC 4180: commas, CRLF line ends,
// fields with a comma, a quote or a line break in quotes, quotes doubled),
// in UTF-8: one row per question, carrying its quiz's columns, so that a
// spreadsheet can sort and filter them as they stand.
namespace StatisticsCsv {

// `text` as one field.
QString field(const QString &text);
QString headerLine();
// The rows of `quiz`, each ended by CRLF.
void writeQuiz(QTextStream &out, const QuizRecord &quiz);
// Every quiz of `store` into the file `path`, replaced whole or not at all.
StoreResult exportStore(const StatisticsStore &store, const QString &path);

} // namespace StatisticsCsv
