/*
 * Turns errno values into the Spanish texts shown to the user and raises them as EOSError carrying
 * the code.
 */
#include "Exceptions.h"

#include <cerrno>
#include <cstring>

std::string SysErrorMessage(int e) {
    switch (e) {
        case ENOENT: return "El sistema no puede encontrar el archivo especificado.";
        case EACCES:
        // EACCES and EPERM share one text, so the user sees no difference between them.
        case EPERM: return "Acceso denegado.";
        case EEXIST: return "El archivo ya existe.";
        case ENOTDIR: return "El nombre del directorio no es válido.";
        case EISDIR: return "Es un directorio.";
        case ENOSPC: return "No hay espacio suficiente en el disco.";
        case EROFS: return "El medio está protegido contra escritura.";
        case EIO: return "Error de E/S en el dispositivo.";
        case ENAMETOOLONG: return "El nombre del archivo es demasiado largo.";
        case EMFILE:
        case ENFILE: return "Hay demasiados archivos abiertos.";
        case ELOOP: return "Hay demasiados niveles de vínculos simbólicos.";
        case ENOMEM: return "No hay suficiente memoria para completar esta operación.";
        case EINVAL: return "El parámetro no es correcto.";
        // Any other code gets the C library's own text for it.
        default: return std::strerror(e);
    }
}

void RaiseLastOSError(int errorCode, const std::string& what) {
    // For ENOENT and "datos.ini" the message has three CRLF-separated lines: the "Código:" line
    // with the number, the not-found text, then "datos.ini".
    std::string msg = "Error del sistema. Código: " + std::to_string(errorCode) + ".\r\n" + SysErrorMessage(errorCode);
    // An empty `what` adds no trailing line.
    if (!what.empty()) msg += "\r\n" + what;
    throw EOSError(msg, errorCode);
}
