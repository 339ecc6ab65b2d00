/*
 * Replaces the default action of SIGXFSZ, which ends the process.
 */
#include "platform/files/filesizelimit.h"

#include <csignal>

void ignoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
