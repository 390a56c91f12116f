#pragma once

#include <QString>

// Why the run did not start, and the status the front end ends with.
struct StartFailure
{
    int exitStatus;
    QString message;
};
