#include "Source/quiz/PausedQuestion.h"

#include "Source/interface/AttributedStringAdditions.h"
#include "Source/interface/GameSelector.h"

#include "media/Movie.h"

#include <QCoreApplication>
#include <QLabel>

void PausedQuestion::pause(const Parts &parts)
{
    m_selectorEnabled = parts.selector.enabled();
    m_selectorHidden = parts.selector.gameControllerHidden();
    parts.selector.setEnabled(false);
    parts.selector.setGameControllerHidden(true);
    m_wasPlaying = parts.movieView.isPlaying();
    if (m_wasPlaying)
        parts.movieView.stop();
    // A pause may last: the sample waiting for its start lets the sound
    // device rest meanwhile.
    if (parts.waitingMovie)
        parts.waitingMovie->setOutputNeeded(false);
    m_question = parts.questionField.text().trimmed();
    setStyledText(parts.questionField, StyledString::attributedStringWithLargeFont(
                                           QCoreApplication::translate("AppController", "Paused")));
}

void PausedQuestion::resume(const Parts &parts)
{
    // The state from before the pause: a question not yet open or already
    // judged stays closed to answers.
    parts.selector.setEnabled(m_selectorEnabled);
    parts.selector.setGameControllerHidden(m_selectorHidden);
    if (m_wasPlaying)
        parts.movieView.start();
    if (parts.waitingMovie)
        parts.waitingMovie->setOutputNeeded(true);
    setStyledText(parts.questionField, StyledString::attributedStringWithQuestion(m_question));
    *this = {};
}
