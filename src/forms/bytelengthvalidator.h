#pragma once
// Refuses text longer than a number of code page 932 bytes (a double-byte character counts
// two), for text boxes whose contents go into fixed-width fields.

#include <QValidator>

class ByteLengthValidator : public QValidator
{
    Q_OBJECT
public:
    ByteLengthValidator(int maxBytes, QObject *parent = nullptr);

    int maxBytes() const { return m_maxBytes; }
    State validate(QString &input, int &pos) const override;

private:
    int m_maxBytes;
};
