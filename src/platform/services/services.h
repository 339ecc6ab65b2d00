#pragma once
// The bundle of services every window and panel is given; owned by the application, which
// makes the production adapters (tests give fakes).

class Prompter;
class Clock;
class Clipboard;
class SoundPlayer;
class CalculatorLauncher;
class SerialPort;
class Waiter;
class Notifier;
class Timers;

struct Services
{
    Prompter &prompter;
    const Clock &clock;
    Clipboard &clipboard;
    SoundPlayer &sound;
    CalculatorLauncher &calculator;
    // The modem's port, opened for each dial and closed after it.
    SerialPort &serialPort;
    // Deliberate pauses (the dialer waits for the modem).
    Waiter &wait;
    // Desktop notifications of the reminder and the chime.
    Notifier &notifier;
    // Delays the program waits out on its own (the autosave).
    Timers &timers;
};
