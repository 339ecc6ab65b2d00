// Compiles every fake once, so a fake that no longer matches its interface fails here.
#include "fakes/fakeclock.h"
#include "fakes/fakecalculatorlauncher.h"
#include "fakes/fakeclipboard.h"
#include "fakes/fakeprompter.h"
#include "fakes/fakeserialport.h"
#include "fakes/fakesingleinstance.h"
#include "fakes/fakesoundbackend.h"
#include "fakes/fakesoundplayer.h"
