/*
 * Holds the hash seed of the text tables and their rule for giving up, out of line because both
 * are needed rarely.
 */
#include "data/texttable.h"

#include <QRandomGenerator>

const quint64 TextTableBase::s_hashSeed = QRandomGenerator::system()->generate64() | 1;

uint TextTableBase::hashOfWide(QStringView text)
{
    return hashOf(reinterpret_cast<const uchar *>(text.utf16()), text.size() * 2);
}

// At the first check 4,056 new texts of 4,096 give up and 4,055 go on. Later checks count just the
// texts since the previous one.
bool TextTableBase::nearlyAllNew()
{
    const qint64 texts = m_texts - m_checkedTexts;
    const qint64 added = m_added - m_checkedAdded;
    bool giveUp = false;
    if (m_texts == firstCheck)
        giveUp = added * 100 >= texts * 99;
    else if (m_checkedTexts == 0)
        giveUp = added * 10 > texts * 9;
    else
        giveUp = added * 4 > texts * 3;
    if (giveUp)
        return true;
    if (m_texts == firstCheck) {
        // The full check covers the first texts too.
        m_nextCheck = fullCheck;
    } else {
        m_checkedTexts = m_texts;
        m_checkedAdded = m_added;
        m_nextCheck = m_texts * 2;
    }
    return false;
}
