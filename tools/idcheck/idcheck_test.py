#!/usr/bin/env python3
"""The literal-id check's own cases: each snippet is a window procedure as the game writes one, and
the expected finds were worked out by reading the snippet (which numbers are a message's named
codes), not taken from the check's output.

Usage: tools/idcheck/idcheck_test.py   (exit 0 when every case holds)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import idcheck  # noqa: E402


def finds(text, path="src/screens/example.cpp"):
    return sorted((kind, number) for kind, _, number in idcheck.literals(path, text))


class CodesUnderAMessage(unittest.TestCase):
    # (what, snippet, expected (kind, number) finds)
    CASES = [
        ("an if on the network's event, its wParam switched",
         """i16 P(WinHandle h, WindowMessage msg, u16 wParam, u32 lParam) {
              if (msg == kWmNetEvent) {
                switch (wParam) {
                  case 6: Go(); return 0;
                  case kNetEventConnectionResult: return 0;
                  case 23: Out(); return 0;
                }
              }
              return 0;
            }""",
         [("case-label", "23"), ("case-label", "6")]),
        ("an if on the network's event with its code compared in the condition",
         """if (msg == kWmNetEvent && wParam == 24) Elsewhere();""",
         [("comparison", "24")]),
        ("a case of the command message comparing its code",
         """switch (msg) {
              case kWmCommand:
                if (wParam == 42) Paint();
                return 0;
              case kWmChar:
                if (wParam == 27) Escape();
                return 0;
            }""",
         [("comparison", "42")]),
        ("a case of the command message switching on its code, the next label's key left alone",
         """switch (msg) {
              case kWmCommand: {
                switch (wParam) {
                  case 1000: Start(); break;
                  case kEcbCmdClose: Stop(); break;
                }
                return 0;
              }
              case kWmChar:
                switch (wParam) { case 13: Enter(); break; }
                return 0;
            }""",
         [("case-label", "1000")]),
        ("an if on the command message with the code compared in the condition",
         """if (msg == kWmCommand && (wParam == 9 || wParam >= kGadSliderStepDown)) Moved();""",
         [("comparison", "9")]),
        ("named codes and the key of a character message pass",
         """if (msg == kWmCommand && wParam == kCmdBroadcast) All();
            if (msg == kWmChar && wParam == 27) Escape();
            switch (msg) { case kWmNetEvent: if (wParam == kNetEventTurnHere) Here(); return 0; }""",
         []),
        ("a bare event code sent or posted with message 576",
         """WinPostDelayedMessage(1000, screen, kWmNetEvent, 23, 0);
            WinRemoveDelayedMessagesParam(screen, kWmNetEvent, 23);
            WinSendMessage(net, kWmNetEvent, kNetRequestResign, 0);
            WinSendMessage(net, kWmCommand, 3, 0);""",
         [("event-code", "23"), ("event-code", "23")]),
    ]

    def test_cases(self):
        for what, text, expected in self.CASES:
            with self.subTest(what):
                self.assertEqual(finds(text), sorted(expected))


if __name__ == "__main__":
    unittest.main()
