/* Result codes answered by the hardware and transition operations. */
#ifndef KESA_RESULT_H
#define KESA_RESULT_H

namespace kesa {

enum class Result : int {
    rejected = 0, /* the request is not acceptable now */
    failed = 1,   /* the device or an attribute file failed */
    done = 2,     /* carried out */
};

} // namespace kesa

#endif
