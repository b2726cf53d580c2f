#pragma once

#include <QString>

#include <memory>

class GameSelector;
class QLabel;

namespace media {
class Movie;
class MovieView;
} // namespace media

// What a pause keeps of the question under way and gives back on resume
// (the cycle's timer slot keeps its own time): whether the sample played, the question's text
// (the field says "Paused" meanwhile) and the answer selector's state, so
// that a pause never opens a judged or not yet started question. A sample
// waiting for its start lets the sound device rest meanwhile.
class PausedQuestion
{
public:
    // The question's parts on the main interface; not owned.
    struct Parts
    {
        const std::shared_ptr<media::Movie> &waitingMovie;
        media::MovieView &movieView;
        GameSelector &selector;
        QLabel &questionField;
    };
    void pause(const Parts &parts);
    void resume(const Parts &parts);

private:
    bool m_wasPlaying = false;
    QString m_question;
    bool m_selectorEnabled = false;
    bool m_selectorHidden = false;
};
