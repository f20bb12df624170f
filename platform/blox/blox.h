/* Calibration store of the handset: named blocks of factory data.
 *
 * On a development machine block NAME is the file $BLOX_DIR/NAME (BLOX_DIR defaults to
 * /var/lib/blox). */
#ifndef BLOX_H
#define BLOX_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct blox_handle blox_handle;

/* Opens the store; a negative result means it is not available. */
int blox_init(blox_handle **handle);

/* Reads a whole block into a buffer that the caller releases with free(); a negative result
 * means the block could not be read. flags must be 0. */
int blox_read_block(blox_handle *handle, const char *name, void **data, size_t *length, int flags);

/* Closes the store. */
void blox_finish(blox_handle *handle);

#ifdef __cplusplus
}
#endif

#endif
