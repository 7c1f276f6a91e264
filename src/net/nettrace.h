// The network's trace. Every layer of the network (codec users, router, queues, flow control,
// the link drivers) reports what it dropped or could not do through NETDebugPrint. It prints
// nothing in a normal run; the test hook TEEMARK_NET_TRACE=FILE of the platform names a file
// that collects the lines, so that tests and a developer can see why a packet went nowhere.
#pragma once

// printf-style; the text is written as given (callers end their lines with "\n").
void NETDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
