#pragma once

#include <QByteArray>

// The user's home folder: $HOME when it is an absolute path, else the one the user database
// gives; empty when neither does.
QByteArray homeFolder();
