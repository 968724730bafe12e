// The strings of an xterm-256color entry, for the presenter's tests.
#pragma once

#include "capabilities.h"

// An xterm-256color entry, as its strings read.
inline term::Capabilities xterm() {
  term::Capabilities c;
  c.am = c.xenl = c.bce = c.msgr = true;
  c.colours = 256;
  c.rows = 25;
  c.cols = 80;
  c.clear = "\x1b[H\x1b[2J";
  c.el = "\x1b[K";
  c.cr = "\r";
  c.cud1 = "\n";
  c.cuu1 = "\x1b[A";
  c.cub1 = "\b";
  c.cuf1 = "\x1b[C";
  c.home = "\x1b[H";
  c.ind = "\n";
  c.ri = "\x1bM";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.sgr0 = "\x1b(B\x1b[m";
  c.op = "\x1b[39;49m";
  c.bold = "\x1b[1m";
  c.blink = "\x1b[5m";
  c.rev = "\x1b[7m";
  c.smacs = "\x1b(0";
  c.rmacs = "\x1b(B";
  c.acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  c.cub = "\x1b[%p1%dD";
  c.cuf = "\x1b[%p1%dC";
  c.cud = "\x1b[%p1%dB";
  c.cuu = "\x1b[%p1%dA";
  c.csr = "\x1b[%i%p1%d;%p2%dr";
  c.ech = "\x1b[%p1%dX";
  c.rep = "%p1%c\x1b[%p2%{1}%-%db";
  c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  return c;
}
