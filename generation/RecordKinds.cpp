/*
 * Builds one read-only table of five TRecordKind rows, placed in TRecordType order so that each
 * row's position equals its Type, and hands the rows out by const reference. Each row carries the
 * configuration section, every caption and message that names the type, and a NewTemplate pointer
 * made by New<T> that creates that type's template class. Only the journal row has an opening-row
 * progress text, and only the three invoice rows have a name caption; empty strings stand in the
 * other rows. Callers read a field without branching on the type.
 */
#include "RecordKinds.h"

#include "Plantillas.h"

namespace {
// Each instantiation is a plain function that returns a fresh T through a base-class pointer. That
// matches the NewTemplate field, so a row names its template class without a switch, and the
// caller owns the result.
template <class T>
std::unique_ptr<TPlantillaPlanora> New() {
    return std::make_unique<T>();
}

// Some texts differ from one step to the next only by a final full stop: they
// are the messages users know, kept as they are.
const TRecordKind kKinds[RecordTypeCount] = {
    {rtFactVenta, "EMITIDAS", "NOMBRE CLIENTE", "facturas de venta", "de facturas de venta", "para facturas de venta",
     "Asignación Columnas Excel - Facturas de Venta", "Facturas de Venta",
     "Para continuar es necesario seleccionar un excel para facturas de venta.",
     "Es necesario seleccionar un excel de facturas de venta.",
     "Es necesario seleccionar un excel para facturas de venta.",
     "Es necesario indicar la primera fila con datos para facturas de venta.",
     "Es necesario indicar la primera fila con datos para facturas de venta.",
     "Creando el fichero suenlace.dat con facturas de venta...\n (", "", New<TPlantillaPlanoraEmitidas>},
    {rtFactCompra, "RECIBIDAS", "NOMBRE PROVEEDOR", "facturas de compra", "de facturas de compra",
     "para facturas de compra", "Asignación Columnas Excel - Facturas de Compra", "Facturas de Compra",
     "Para continuar es necesario seleccionar un excel para facturas de compra.",
     "Es necesario seleccionar un excel de facturas de compra.",
     "Es necesario seleccionar un excel para facturas de compra.",
     "Es necesario indicar la primera fila con datos para facturas de compra.",
     "Es necesario indicar la primera fila con datos para facturas de compra.",
     "Creando el fichero suenlace.dat con facturas de compra...\n (", "", New<TPlantillaPlanoraRecibidas>},
    {rtBienInv, "BIENESINVERSION", "NOMBRE PROVEEDOR", "bienes de inversión", "de bienes de inversión",
     "para bienes de inversión", "Asignación Columnas Excel - Bienes de inversión", "Bienes de inversión",
     "Para continuar es necesario seleccionar un excel para bienes de inversión.",
     "Es necesario seleccionar un excel de bienes de inversión.",
     "Es necesario seleccionar un excel para bienes de inversión.",
     "Es necesario indicar la primera fila con datos para bienes de inversión",
     "Es necesario indicar la primera fila con datos para bienes de inversión.",
     "Creando el fichero suenlace.dat con bienes de inversión...\n (", "", New<TPlantillaPlanoraBienesInversion>},
    {rtLibroDiario, "LIBRODIARIO", "", "libro diario", "del libro diario", "para el libro diario",
     "Asignación Columnas Excel - Libro Diario", "Libro Diario",
     "Para continuar es necesario seleccionar un excel para libro diario.",
     "Es necesario seleccionar un excel de libro diario.", "Es necesario seleccionar un excel para libro diario.",
     "Es necesario indicar la primera fila con datos para el libro diario",
     "Es necesario indicar la primera fila con datos para el libro diario",
     "Creando el fichero suenlace.dat con el Libro Diario...\n (", "Asientos de apertura del Libro Diario...\n (",
     New<TPlantillaPlanoraLibroDiario>},
    {rtPlanContable, "PLANCONTABLE", "", "plan contable", "del plan contable", "para plan contable",
     "Asignación Columnas Excel - Plan Contable", "Plan Contable",
     "Para continuar es necesario seleccionar un excel para plan contable.",
     "Es necesario seleccionar un excel de plan contable.", "Es necesario seleccionar un excel para el plan contable.",
     "Es necesario indicar la primera fila con datos para plan contable.",
     "Es necesario indicar la primera fila con datos para plan contable.",
     "Creando el fichero suenlace.dat con el Plan Contable...\n (", "", New<TPlantillaPlanoraPlanContable>},
};
}  // namespace

// Indexes the table directly, so type must lie in 0 to RecordTypeCount-1; for example,
// rtLibroDiario (3) yields the "LIBRODIARIO" row.
const TRecordKind& RecordKind(int type) { return kKinds[type]; }
