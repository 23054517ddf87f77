// The LAPACK and BLAS routines the library calls. Fortran calling
// convention: every argument by address, then the hidden lengths of the
// character arguments. Internal to the library.
#pragma once

#include <cstddef>

extern "C" {

// The eigenvalues and eigenvectors of a symmetric matrix in packed storage.
void dspevd_(const char* jobz, const char* uplo, const int* n, double* ap, double* w, double* z,
             const int* ldz, double* work, const int* lwork, int* iwork, const int* liwork,
             int* info, std::size_t jobz_len, std::size_t uplo_len);

// The eigenvalues and eigenvectors of a dense symmetric matrix, in place
// of its columns.
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* info, std::size_t jobz_len, std::size_t uplo_len);

// The eigenvalues and eigenvectors of a symmetric tridiagonal matrix.
void dstev_(const char* jobz, const int* n, double* d, double* e, double* z, const int* ldz,
            double* work, int* info, std::size_t jobz_len);

// The eigenvalues and eigenvectors of a symmetric band matrix.
void dsbev_(const char* jobz, const char* uplo, const int* n, const int* kd, double* ab,
            const int* ldab, double* w, double* z, const int* ldz, double* work, int* info,
            std::size_t jobz_len, std::size_t uplo_len);

// C = alpha op(A) op(B) + beta C.
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t transa_len,
            std::size_t transb_len);

// The singular value decomposition A = U S V^T of a general matrix.
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, std::size_t jobu_len,
             std::size_t jobvt_len);

}  // extern "C"
