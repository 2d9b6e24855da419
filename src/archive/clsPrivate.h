#pragma once
// The state of one move with the overwrite question: the question's answer (MoveMode) and whether a file
// was queued (MoveOk). MoveState() is the one instance the question and MoveSelectedFiles share.

class clsPrivate {
public:
    // The answers of the overwrite question.
    static constexpr short MoveSkip = 0;         // this file is not moved; also the value before any answer
    static constexpr short MoveOverwrite = 1;    // this file replaces the one in the target
    static constexpr short MoveOverwriteAll = 2; // this and every later clash, without asking
    static constexpr short MoveCancel = 3;       // no further row is looked at

    bool MoveOk() const { return m_moveOk; }
    short MoveMode() const { return m_moveMode; }
    void SetMoveOk(bool booNewMoveOk) { m_moveOk = booNewMoveOk; }
    void SetMoveMode(short intNewMoveMode) { m_moveMode = intNewMoveMode; }

private:
    bool m_moveOk = false;
    short m_moveMode = MoveSkip;
};

namespace TalveskB {

// Made on first use and kept for the whole run.
clsPrivate& MoveState();

} // namespace TalveskB
