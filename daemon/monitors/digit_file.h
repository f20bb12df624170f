/* Reading one-digit status files (the USB supply attributes). */
#ifndef KESA_DIGIT_FILE_H
#define KESA_DIGIT_FILE_H

namespace kesa {

/* The first byte's distance from '0' (a digit gives its value); -1 when the file cannot be
 * opened, is empty or cannot be read. */
int read_digit_file(const char *path);

/* read_digit_file for a file in a folder anyone may write to: a symbolic link is not
 * followed, and anything but a regular file (a FIFO, a device) reads as -1 without
 * blocking. */
int read_untrusted_digit_file(const char *path);

} // namespace kesa

#endif
