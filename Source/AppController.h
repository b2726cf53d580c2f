#pragma once

#include <QObject>

// The game controller: owns the library's playlists and the course of a quiz.
class AppController : public QObject
{
    Q_OBJECT

public:
    explicit AppController(QObject *parent = nullptr);
};
